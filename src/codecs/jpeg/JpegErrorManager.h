// libjpeg's error handling for the program's JPEG reader and writer: a fatal error records the
// library's message code and its text, and jumps back into the one C-style function that owns
// the setjmp; of the warnings only the first one's text is kept, for the caller to tell or not.
// The caller throws EJPEG ("JPEG error #%d", the text as its detail) after that function returns.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int messageCode = 0;
    char messageText[JMSG_LENGTH_MAX] = {}; // the library's own words for messageCode
    char warningText[JMSG_LENGTH_MAX] = {}; // the first warning's ("Premature end of JPEG file")
};

// Fills the manager and returns the pointer that goes into the compress/decompress struct's err.
inline jpeg_error_mgr* InitJpegErrors(JpegErrorManager& manager) {
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = [](j_common_ptr info) {
        auto* m = reinterpret_cast<JpegErrorManager*>(info->err);
        m->messageCode = m->pub.msg_code;
        m->pub.format_message(info, m->messageText);
        std::longjmp(m->jump, 1);
    };
    manager.pub.emit_message = [](j_common_ptr info, int level) {
        auto* m = reinterpret_cast<JpegErrorManager*>(info->err);
        if (level < 0 && m->warningText[0] == '\0')
            m->pub.format_message(info, m->warningText);
    };
    manager.pub.output_message = [](j_common_ptr) {};
    return &manager.pub;
}

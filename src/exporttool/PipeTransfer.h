// Whole transfers over the pipes between the tool and its worker processes: a read or a write
// goes on past signals and partial transfers until all its bytes are through.
#pragma once

#include <cstddef>

// False when the other end is gone or the transfer failed.
bool WriteFully(int fd, const void* data, size_t size);
bool ReadFully(int fd, void* data, size_t size);

// The pictures of the help window and the About box, drawn by the program: the tool bar's Back,
// Forward and Print images, the help window's icon and the About picture.
#pragma once

#include <QPixmap>

// 16 x 16 tool bar images: 0 Back, 1 Forward, 2 Print.
QPixmap HelpToolImage(int index);
// 32 x 32: a book with a question mark.
QPixmap HelpWindowIcon();
// 276 x 105, transparent around the drawing: the program's name as a relief of blocks.
QPixmap AboutPicture();

// The main of the headless tests: a GUI application on Qt's offscreen platform, no display.
#include "base/FontSubstitutes.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    InsertFontSubstitutes();
    return RUN_ALL_TESTS();
}

// THelpForm: the help window, showing the help book under the start-up directory with Back,
// Forward and Print.
#pragma once

#include "ui/shell/FormDialog.h"

#include "ui/shell/ImageList.h"

#include <memory>

class QToolButton;
class TWebBrowser;

class THelpForm : public TFormDialog {
    Q_OBJECT
public:
    THelpForm();

    QWidget* ToolBar1 = nullptr;
    std::unique_ptr<TImageList> ImageList1; // 0 Back, 1 Forward, 2 Print; also the hot images
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QWidget* ToolButton3 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    TWebBrowser* WebBrowser = nullptr;

    void FormShow();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton4Click();

protected:
    void showEvent(QShowEvent* event) override;
};

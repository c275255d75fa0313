#pragma once

#include <QApplication>
#include <memory>

#include "AppDelegate.h"

// The application: no window of its own, only the status item and its popover.
class ORVELIN_Rurovod_MenuApp {
public:
    ORVELIN_Rurovod_MenuApp(int& argc, char** argv);
    int run();

private:
    QApplication application_;
    std::unique_ptr<AppDelegate> appDelegate_;
};

#pragma once

// The root view's own model: it holds nothing; its creation and release are printed.
class MainViewModel {
public:
    MainViewModel();
    ~MainViewModel();
    MainViewModel(const MainViewModel&) = delete;
    MainViewModel& operator=(const MainViewModel&) = delete;
};

#pragma once

#include "viewmodels/ObservableObject.h"

// The root view's own model: it publishes nothing; its creation and release are printed.
class MainViewModel : public ObservableObject {
public:
    MainViewModel();
    ~MainViewModel() override;
};

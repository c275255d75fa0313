/*
 * Prints a debug line whenever the root view's model is made or released.
 */
#include "views/MainViewModel.h"

#include "core/DebugPrint.h"

MainViewModel::MainViewModel() { debugPrint("main init"); }

MainViewModel::~MainViewModel() { debugPrint("main deinit"); }

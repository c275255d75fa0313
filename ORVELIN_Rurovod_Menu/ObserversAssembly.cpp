#include "ObserversAssembly.h"

void ObserversAssembly::assemble(di::Container& container) { (void)container; }

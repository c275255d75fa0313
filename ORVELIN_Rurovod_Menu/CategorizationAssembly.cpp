#include "CategorizationAssembly.h"

void CategorizationAssembly::assemble(di::Container& container) { (void)container; }

#include "RepositoryAssembly.h"

void RepositoryAssembly::assemble(di::Container& container) { (void)container; }

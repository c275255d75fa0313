#pragma once

#include <QUrl>

// The links into the companion application ("ovc://opn" and the others) are opened by the
// desktop's handler for their scheme only when one is installed: without it the desktop's
// opener would give the address to the web browser, which opens on an error page. Then
// one line is printed and nothing opens. The handler is looked up off the main thread.
namespace DeepLink {

void open(const QUrl& url);

}  // namespace DeepLink

#pragma once

#include <QUrl>
#include <string>

// The domain text of a page address: its host (in ASCII form) without a leading "www.", or for an
// address without host its text from the first "/" on (empty without any "/").
std::string urlDomain(const QUrl& url);

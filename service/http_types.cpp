/*
 * Gives the request record its header lookup without regard to case and its path without the
 * query, and builds the stock 404 answer.
 */
#include "service/http_types.h"

#include <algorithm>
#include <cctype>

namespace talvo::service {

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

std::string HttpRequest::Path() const {
  // Without a '?' find gives npos, so substr keeps the whole target: "/a?b=1" becomes "/a", "/a"
  // stays.
  return target.substr(0, target.find('?'));
}

std::string HttpRequest::Header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

HttpResponse NotFoundResponse() {
  return HttpResponse{404, "text/plain; charset=utf-8", "not found"};
}

}  // namespace talvo::service

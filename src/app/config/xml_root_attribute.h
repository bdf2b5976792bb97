// The one value the program reads from each of its XML configuration files: an attribute of the
// root element.
#pragma once

#include <optional>
#include <string>

// The root element's attribute in a file's text, read as the files are read (the encoding from
// a byte-order mark or the declaration); nothing when the text does not parse (`error` says
// why), has no root or lacks the attribute.
std::optional<std::string> XmlRootAttribute(std::string text, const char* name, std::string* error);

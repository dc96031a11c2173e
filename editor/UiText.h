#pragma once

#include <QString>

class String;

// The engine keeps texts as Windows-1252 bytes; the toolkit shows Unicode. Texts cross over only
// here, at the user interface.
QString ToQString(const char* text);
QString ToQString(const String& text);
// Characters that Windows-1252 cannot hold become '?'.
String ToEngineString(const QString& text);

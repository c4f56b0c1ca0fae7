#pragma once
#include <QString>

// The name a setting the program writes has where the user sets it (a dialog's or a page's label), for
// messages about the settings file; empty for a setting the user does not set.
QString settingLabel(const QString& section, const QString& key);

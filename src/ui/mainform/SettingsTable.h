// The remembered layout, declared once: each stored value's name, its default and where it is read
// from and applied to. LoadSettings and SaveSettings walk this table in their own orders.
#pragma once

#include <span>
#include <string_view>

class TMainForm;

struct TSettingValue {
    const char* Name;
    int Default;
    // Whether the value is written now (the bounds only in a window's normal state).
    bool (*Saved)(const TMainForm& form);
    // The value as the windows hold it now; Booleans as 1 and 0.
    int (*Current)(const TMainForm& form);
    // Puts a read value into effect; Booleans take any value but 0 as true.
    void (*Apply)(TMainForm& form, int value);
};

// Every value of the layout, once.
std::span<const TSettingValue> SettingValues();
// The value of that name; the name must be one of the table.
const TSettingValue& SettingValue(std::string_view name);

// The order in which LoadSettings reads and applies the values: the window's bounds first and its
// state after them, so that the stored bounds become the normal bounds of a maximised window.
std::span<const char* const> LoadOrder();
// The order in which SaveSettings writes them.
std::span<const char* const> SaveOrder();

// Answers open and save dialogs with a chosen name, folder and type, and
// keeps what the save dialog was asked.
#pragma once

#include "core/object/interfaces/dialog_interface.h"

#include <cstring>
#include <string>
#include <vector>

namespace zov_test {

class chosen_dialogs final : public interface_dialog {
public:
    std::string name;
    short path = 0;
    uint32_t type = 0;      // the open dialog's answer
    uint32_t save_type = 0; // the save dialog's answer; 0 leaves the caller's
    bool cancel = false;
    std::string proposed; // the name a save dialog was given
    std::string prompt;
    std::vector<uint32_t> offered; // the types a save dialog offered

    short open_dialog(char *n, short *p, uint32_t *t, const uint32_t *, short) override
    {
        if (cancel)
            return 1;
        std::strncpy(n, name.c_str(), 2047);
        *p = path;
        *t = type;
        return 0;
    }
    const char *saveas_promptset(const char *text) override
    {
        prompt = text ? text : "";
        return text;
    }
    void saveas_autoextension(bool) override {}
    void saveas_setselectedtype(uint32_t) override {}
    short saveasdialog_extended(char *n, short *p, uint32_t *t, const uint32_t *types, short count) override
    {
        proposed = n;
        offered.assign(types, types + (types && count > 0 ? count : 0));
        if (cancel)
            return 1;
        std::strncpy(n, name.c_str(), 2047);
        *p = path;
        if (save_type && t)
            *t = save_type;
        return 0;
    }
    short saveasdialog_extended_filetypelist(char *, short *, _filetype *, _filetypelist *) override { return 1; }
    short getfolder(short *) override { return 1; }
    void dialog_setkey(uint32_t) override {}
    void opendialog_pathset(short) override {}
    void saveasdialog_pathset(short) override {}
};

}

#pragma once
// What a Windows error says, for the file writers (Windows builds only): its words as the user reads them, and
// whether a create or a move failed because the name is taken.

#include <windows.h>

#include <string>

// The system's words for error, without the trailing full stop and line end; "error <n>" when it has none.
std::string system_words(DWORD error);

// CREATE_NEW and a move without replacing refuse a taken name; a folder there may answer "access denied" instead.
bool name_taken(DWORD error, const std::wstring& name);

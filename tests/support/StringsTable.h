// Fills a strings manager's table straight from a list, as a language and its commons table
// would leave it: string i is entries[i].
#pragma once

#include <string>
#include <vector>

class CStringsManager;

void SetStrings(CStringsManager* pStrings, const std::vector<std::u16string>& entries);

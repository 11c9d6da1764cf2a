/*
 * Deletes each legal line before RemoveCurrent unlinks it and yields the next.
 */
#include "LegalLine.h"

#include "List.h"

void FreeLegalLines(CList* pList) {
  if (!pList) return;
  for (void* line = pList->GetFirst(); line; line = pList->RemoveCurrent()) delete static_cast<LegalLine*>(line);
}

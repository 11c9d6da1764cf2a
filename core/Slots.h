// The trivial bodies shared by the idle operations of many classes.
#pragma once

#include <windows.h>

void SlotDoNothing();
int SlotReturnZero();
int SlotReturnMinusOne();
// Answers 0x80000001.
HRESULT SlotReturnFail();

// The same answer for operations that take arguments and ignore them.
template <typename A>
HRESULT SlotReturnFail1(A) {
  return SlotReturnFail();
}
template <typename A, typename B>
HRESULT SlotReturnFail2(A, B) {
  return SlotReturnFail();
}
template <typename A, typename B, typename C>
HRESULT SlotReturnFail3(A, B, C) {
  return SlotReturnFail();
}
template <typename A, typename B, typename C, typename D>
HRESULT SlotReturnFail4(A, B, C, D) {
  return SlotReturnFail();
}

// Root of nearly every class of the program.
#pragma once

class CRootObject {
 public:
  virtual ~CRootObject() {}
};

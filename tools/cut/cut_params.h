// The crossing parameters of the piece being split, and the piece's length
// that measures how close two of them are.
#pragma once

#include <vector>

class CutParamList {
 public:
  CutParamList() { values_.reserve(64); }
  // Empties the list for a piece of this length (mm).
  void Start(double length) {
    values_.clear();
    length_ = length;
  }
  // A non-finite parameter is refused (false) and never enters the list.
  bool Add(double t);
  int Count() const { return static_cast<int>(values_.size()); }
  double At(int i) const { return values_[i]; }  // from 0
  double Length() const { return length_; }
  // Ascending, then every parameter within 0.01 mm of the one before it
  // (measured along the piece) dropped; the first of equal ones stays.
  void SortMerge();

 private:
  std::vector<double> values_;
  double length_ = 0.0;
};

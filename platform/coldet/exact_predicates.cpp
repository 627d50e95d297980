#include "platform/coldet/exact_predicates.h"

#include <cmath>

namespace {

// Relative error bounds of the plain double evaluations, rounded well up from 7.8e-16 and 3.3e-16 (eps =
// 2^-53).
constexpr double kOrient3dBound = 1e-14;
constexpr double kOrient2dBound = 1e-14;

// An exact sum of doubles kept as non-overlapping components in increasing magnitude, so the last non-zero
// component carries the sign. Coordinates placed from floats stay far from overflow and underflow, which
// keeps every two-sum and two-product below exact.
class ExactSum {
 public:
  void add(double value) {
    double carry = value;
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
      const double sum = carry + parts_[i];
      const double virtualPart = sum - carry;
      const double error = (carry - (sum - virtualPart)) + (parts_[i] - virtualPart);
      carry = sum;
      if (error != 0.0) parts_[kept++] = error;
    }
    if (carry != 0.0) parts_[kept++] = carry;
    count_ = kept;
  }
  // Adds x * y * z exactly: four doubles hold the product of three.
  void addProduct(double x, double y, double z) {
    const double high = x * y;
    const double low = std::fma(x, y, -high);
    addProduct(high, z);
    addProduct(low, z);
  }
  void addProduct(double x, double y) {
    const double high = x * y;
    add(std::fma(x, y, -high));
    add(high);
  }
  int sign() const {
    if (count_ == 0) return 0;
    return parts_[count_ - 1] > 0.0 ? 1 : -1;
  }

 private:
  static constexpr int kCapacity = 128;
  double parts_[kCapacity] = {};
  int count_ = 0;
};

int signOf(double value) {
  return value > 0.0 ? 1 : (value < 0.0 ? -1 : 0);
}

// det[u; v; w] with sign s, expanded into its six triple products.
void addDet3(ExactSum& sum, const Vec3& u, const Vec3& v, const Vec3& w, double s) {
  sum.addProduct(s * u.x, v.y, w.z);
  sum.addProduct(-s * u.x, v.z, w.y);
  sum.addProduct(-s * u.y, v.x, w.z);
  sum.addProduct(s * u.y, v.z, w.x);
  sum.addProduct(s * u.z, v.x, w.y);
  sum.addProduct(-s * u.z, v.y, w.x);
}

// The 4x4 determinant with a column of ones, expanded along that column: no rounded difference anywhere.
int orient3dExact(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  ExactSum sum;
  addDet3(sum, a, b, c, 1.0);
  addDet3(sum, a, b, d, -1.0);
  addDet3(sum, a, c, d, 1.0);
  addDet3(sum, b, c, d, -1.0);
  return sum.sign();
}

int orient2dExact(double ax, double ay, double bx, double by, double cx, double cy) {
  ExactSum sum;
  sum.addProduct(ax, by);
  sum.addProduct(-ax, cy);
  sum.addProduct(-ay, bx);
  sum.addProduct(ay, cx);
  sum.addProduct(bx, cy);
  sum.addProduct(-by, cx);
  return sum.sign();
}

}  // namespace

int orient3d(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  const double adx = a.x - d.x, ady = a.y - d.y, adz = a.z - d.z;
  const double bdx = b.x - d.x, bdy = b.y - d.y, bdz = b.z - d.z;
  const double cdx = c.x - d.x, cdy = c.y - d.y, cdz = c.z - d.z;
  const double bc = bdx * cdy - bdy * cdx;
  const double ca = cdx * ady - cdy * adx;
  const double ab = adx * bdy - ady * bdx;
  const double det = adz * bc + bdz * ca + cdz * ab;
  const double permanent = std::fabs(adz) * (std::fabs(bdx * cdy) + std::fabs(bdy * cdx)) +
                           std::fabs(bdz) * (std::fabs(cdx * ady) + std::fabs(cdy * adx)) +
                           std::fabs(cdz) * (std::fabs(adx * bdy) + std::fabs(ady * bdx));
  // A zero permanent means every term of the determinant is exactly zero (no product here can underflow).
  if (permanent == 0.0) return 0;
  if (std::fabs(det) > kOrient3dBound * permanent) return signOf(det);
  return orient3dExact(a, b, c, d);
}

int orient2d(double ax, double ay, double bx, double by, double cx, double cy) {
  const double left = (ax - cx) * (by - cy);
  const double right = (ay - cy) * (bx - cx);
  const double det = left - right;
  const double permanent = std::fabs(left) + std::fabs(right);
  if (permanent == 0.0) return 0;
  if (std::fabs(det) > kOrient2dBound * permanent) return signOf(det);
  return orient2dExact(ax, ay, bx, by, cx, cy);
}

/*
 * Turns a finished CourseLayout into model and text files held in memory. The floor is a fixed
 * cross-section swept along each segment: slabProfile gives the outline, CourseLayout::poseAt the
 * place and direction at each distance, and a ceiling is the same slab mirrored in height. The
 * floor models are split by segment kind and built on parallel threads that only read the layout
 * and the table of kinds. The gate is laid out in world coordinates and converted by gateLocal,
 * while the driving line samples the same layout.
 */
#include "assets/course_geometry.h"

#include <cmath>
#include <cstdio>
#include <future>
#include <glm/gtc/matrix_transform.hpp>

#include "assets/model_mesh.h"
#include "assets/model_shapes.h"
#include "assets/obstacle_models.h"

namespace {

constexpr double kStraightStep = 4.0;  // tessellation along the course
constexpr double kLargeCurveStep = 4.5;
constexpr double kSmallCurveStep = 2.5;
constexpr double kPillarSpacing = 16.0;
constexpr double kPillarLateral = 5.3;
constexpr double kSlabBottom = -0.25;
constexpr double kSlabEdge = 5.5;

enum class Part { deck, lip, glow, side, under };

// The direction of an edge decides its outward normal: addSlab takes (d.y, -d.x), so the bottom,
// which runs towards positive lateral, faces down and the deck, which runs back, faces up.
// Swapping from and to would turn the face inward.
struct ProfileEdge {
  glm::dvec2 from, to;  // (lateral, height), counter-clockwise round the slab
  Part part;
  double u0, u1;
};

// Cross-section of the floor slab. The deck maps u 0..1 from the left edge to the right edge as seen
// when driving; everything else samples the thin border strip of the texture.
std::vector<ProfileEdge> slabProfile() {
  const double w = kTrackHalfWidth, e = kSlabEdge, b = kSlabBottom;
  const double border0 = 0.005, border1 = 0.03;
  std::vector<ProfileEdge> edges;
  edges.push_back({{-e, b}, {e, b}, Part::under, 0.0, 1.0});
  // Left edge of the road (positive lateral), upwards and inwards.
  edges.push_back({{e, b}, {e, -0.07}, Part::side, border0, border1});
  edges.push_back({{e, -0.07}, {e, 0.05}, Part::glow, border0, border1});
  edges.push_back({{e, 0.05}, {e - 0.05, 0.12}, Part::side, border0, border1});
  edges.push_back({{e - 0.05, 0.12}, {w + 0.1, 0.12}, Part::lip, border0, border1});
  edges.push_back({{w + 0.1, 0.12}, {w, 0.0}, Part::lip, border0, border1});
  // Four strips of 2.5 cover the deck, which closes the outline only while kTrackHalfWidth is 5.
  // The first strip runs from 5 to 2.5 and gets u 0 to 0.25; the last ends at -5 with u 1.
  for (int i = 0; i < 4; ++i) {
    double l0 = w - 2.5 * i, l1 = w - 2.5 * (i + 1);
    edges.push_back({{l0, 0.0}, {l1, 0.0}, Part::deck, (w - l0) / (2 * w), (w - l1) / (2 * w)});
  }
  edges.push_back({{-w, 0.0}, {-w - 0.1, 0.12}, Part::lip, border1, border0});
  edges.push_back({{-w - 0.1, 0.12}, {-e + 0.05, 0.12}, Part::lip, border1, border0});
  edges.push_back({{-e + 0.05, 0.12}, {-e, 0.05}, Part::side, border1, border0});
  edges.push_back({{-e, 0.05}, {-e, -0.07}, Part::glow, border1, border0});
  edges.push_back({{-e, -0.07}, {-e, b}, Part::side, border1, border0});
  return edges;
}

struct FloorKind {
  SegmentKind kind;
  const char* file;
  glm::dvec3 accent;  // colour of the raised edges and light strips
};

const FloorKind kFloorKinds[] = {
    {SegmentKind::straight, "boden_gerade", {0.25, 0.8, 1.0}},
    {SegmentKind::smallCurve, "boden_kurve_klein", {1.0, 0.5, 0.12}},
    {SegmentKind::largeCurve, "boden_kurve_gross", {0.75, 0.35, 1.0}},
    {SegmentKind::transition, "boden_uebergang", {1.0, 0.85, 0.15}},
};

// Material numbers belong to the mesh that floorMaterials was given, so a second mesh, such as the
// ceiling in floorMesh, needs a set of its own.
struct FloorMaterials {
  int deck, lip, glow, side, under, pillar;

  int of(Part part) const {
    switch (part) {
      case Part::deck:
        return deck;
      case Part::lip:
        return lip;
      case Part::glow:
        return glow;
      case Part::side:
        return side;
      case Part::under:
        return under;
    }
    return deck;
  }
};

FloorMaterials floorMaterials(ModelMesh& mesh, const glm::dvec3& accent) {
  FloorMaterials m;
  m.deck = mesh.material("deck", glm::dvec3(1.0));
  m.lip = mesh.material("edge", accent * 0.8);
  m.glow = mesh.material("light_strip", glm::min(accent * 1.4, glm::dvec3(1.0)));
  m.side = mesh.material("slab_side", {0.32, 0.34, 0.4});
  m.under = mesh.material("slab_under", {0.22, 0.23, 0.26});
  m.pillar = mesh.material("pillar", {0.6, 0.62, 0.68});
  return m;
}

int stepsFor(const CourseSegment& seg) {
  double step = seg.kind == SegmentKind::smallCurve   ? kSmallCurveStep
                : seg.kind == SegmentKind::largeCurve ? kLargeCurveStep
                                                      : kStraightStep;
  // Rounds up so that no step is longer than the wanted one: a straight of 10 gets 3 steps of
  // 3.33. The small subtraction keeps a length that is a whole multiple from gaining a step
  // through rounding error.
  return std::max(1, static_cast<int>(std::ceil(seg.length / step - 1e-9)));
}

ModelVertex slabVertex(const CoursePose& pose, const glm::dvec2& at, const glm::dvec2& normal2d, double u,
                       double v) {
  ModelVertex vertex;
  vertex.position = pose.position + at.x * pose.left + glm::dvec3(0.0, at.y, 0.0);
  vertex.normal = glm::normalize(normal2d.x * pose.left + glm::dvec3(0.0, normal2d.y, 0.0));
  vertex.uv = glm::dvec2(u, v);
  return vertex;
}

// The floor slab of one segment, swept along its centre line, with the ends closed where the road stops.
void addSlab(ModelMesh& mesh, const FloorMaterials& mats, const CourseLayout& layout,
             const CourseSegment& seg, bool capStart, bool capEnd) {
  int steps = stepsFor(seg);
  double vScale = layout.vPerUnit();
  for (const ProfileEdge& edge : slabProfile()) {
    glm::dvec2 d = edge.to - edge.from;
    glm::dvec2 n = glm::normalize(glm::dvec2(d.y, -d.x));
    for (int k = 0; k < steps; ++k) {
      // Both ends are computed from k rather than summed up, so rounding errors do not build up
      // along the segment. At the end of the last segment poseAt wraps to the start of the lap, so
      // the slab joins up there only if the course is closed.
      double s0 = seg.start + seg.length * k / steps, s1 = seg.start + seg.length * (k + 1) / steps;
      CoursePose p0 = layout.poseAt(s0), p1 = layout.poseAt(s1);
      mesh.addQuad(mats.of(edge.part), slabVertex(p0, edge.from, n, edge.u0, s0 * vScale),
                   slabVertex(p0, edge.to, n, edge.u1, s0 * vScale),
                   slabVertex(p1, edge.to, n, edge.u1, s1 * vScale),
                   slabVertex(p1, edge.from, n, edge.u0, s1 * vScale));
    }
  }
  // Closes the cut end of a slab: one quad for the body up to road height and, on each side, a fan
  // for the raised edge. facing is -1 at the start and 1 at the end, so the normal points away
  // from the slab.
  auto cap = [&](double s, double facing) {
    CoursePose pose = layout.poseAt(s);
    glm::dvec3 normal = facing * pose.forward;
    auto at = [&](double l, double h) {
      ModelVertex v;
      v.position = pose.position + l * pose.left + glm::dvec3(0.0, h, 0.0);
      v.normal = normal;
      v.uv = glm::dvec2(0.005 + 0.025 * (l + kSlabEdge) / (2 * kSlabEdge), h);
      return v;
    };
    mesh.addQuad(mats.side, at(-kSlabEdge, kSlabBottom), at(kSlabEdge, kSlabBottom), at(kSlabEdge, 0.0),
                 at(-kSlabEdge, 0.0));
    for (double side = -1.0; side <= 1.0; side += 2.0) {
      const double w = kTrackHalfWidth, e = kSlabEdge;
      ModelVertex hub = at(side * e, 0.0);
      ModelVertex rim[] = {at(side * w, 0.0), at(side * (w + 0.1), 0.12), at(side * (e - 0.05), 0.12),
                           at(side * e, 0.05)};
      for (int i = 0; i + 1 < 4; ++i) mesh.addTriangle(mats.lip, hub, rim[i], rim[i + 1]);
    }
  };
  if (capStart) cap(seg.start, -1.0);
  if (capEnd) cap(seg.start + seg.length, 1.0);
}

// A column from the bottom of the floor slab to the top of the ceiling slab, with a light ring.
void addPillar(ModelMesh& mesh, const FloorMaterials& mats, const glm::dvec3& foot) {
  ShapeFrame upright{foot, {0.0, 1.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}};
  // The mirrored ceiling slab has its outer face as far above kCeilingHeight as the floor slab's
  // lies below zero, so the column ends 0.25 above the ceiling's road surface.
  const double top = kCeilingHeight - kSlabBottom, r = 0.18;
  addLathe(mesh, mats.pillar, upright, {{kSlabBottom, r}, {1.9, r}}, 6, 0.25);
  addLathe(mesh, mats.glow, upright, {{1.9, r}, {2.5, r}}, 6, 0.25);
  addLathe(mesh, mats.pillar, upright, {{2.5, r}, {top, r}}, 6, 0.25);
}

void addPillars(ModelMesh& mesh, const FloorMaterials& mats, const CourseLayout& layout,
                const CourseSegment& seg) {
  if (!seg.floor || !seg.ceiling) return;
  // Pillars stand at multiples of 16 along the whole lap, not counted from each segment: a segment
  // that starts at 40 gets its first at 48. The end is excluded, so a pillar on a boundary belongs
  // to the following segment and is not built twice.
  for (double s = std::ceil(seg.start / kPillarSpacing) * kPillarSpacing; s < seg.start + seg.length;
       s += kPillarSpacing) {
    CoursePose pose = layout.poseAt(s);
    for (double side = -1.0; side <= 1.0; side += 2.0)
      addPillar(mesh, mats, pose.position + side * kPillarLateral * pose.left);
  }
}

glm::dmat4 ceilingMirror() {
  // Scales first, then lifts, so a height h becomes kCeilingHeight - h: the deck lands on
  // kCeilingHeight and the raised edges hang 0.12 below it.
  return glm::scale(glm::translate(glm::dmat4(1.0), glm::dvec3(0.0, kCeilingHeight, 0.0)),
                    glm::dvec3(1.0, -1.0, 1.0));
}

}  // namespace

void addModelFiles(const ModelMesh& mesh, const std::string& base, std::vector<CourseFile>& files) {
  files.push_back({base + ".obj", mesh.objText(base)});
  files.push_back({base + ".mtl", mesh.mtlText()});
}

namespace {

ModelMesh floorMesh(const CourseLayout& layout, const FloorKind& kind) {
  ModelMesh mesh;
  FloorMaterials mats = floorMaterials(mesh, kind.accent);
  size_t count = layout.segments.size();
  for (size_t i = 0; i < count; ++i) {
    const CourseSegment& seg = layout.segments[i];
    if (seg.kind != kind.kind) continue;
    // Neighbours are taken round the lap; adding count keeps the unsigned index from wrapping
    // below zero at i = 0. They come from the full list, not just this kind, so an end is capped
    // where that surface really stops and not where another floor model carries on.
    const CourseSegment& prev = layout.segments[(i + count - 1) % count];
    const CourseSegment& next = layout.segments[(i + 1) % count];
    if (seg.floor) addSlab(mesh, mats, layout, seg, !prev.floor, !next.floor);
    if (seg.ceiling) {
      ModelMesh ceiling;
      FloorMaterials ceilingMats = floorMaterials(ceiling, kind.accent);
      addSlab(ceiling, ceilingMats, layout, seg, !prev.ceiling, !next.ceiling);
      mesh.append(ceiling, ceilingMirror());
    }
    addPillars(mesh, mats, layout, seg);
  }
  return mesh;
}

}  // namespace

void addFloorModels(const CourseLayout& layout, std::vector<CourseFile>& files) {
  // The four models are independent and make most of a course's cost: each is built on a thread of its
  // own, and the files keep their order.
  std::vector<std::future<std::vector<CourseFile>>> made;
  for (const FloorKind& kind : kFloorKinds)
    made.push_back(std::async(std::launch::async, [&layout, &kind] {
      std::vector<CourseFile> own;
      addModelFiles(floorMesh(layout, kind), kind.file, own);
      return own;
    }));
  // get rethrows an exception from its thread. The threads hold references to the caller's layout,
  // but a future from std::async waits in its destructor, so none of them outlives this call even
  // then.
  for (auto& model : made)
    for (CourseFile& file : model.get()) files.push_back(std::move(file));
}

namespace {

constexpr double kGateLowering = 2.25;
constexpr double kGateShiftZ = 0.01;
constexpr double kGateScaleX = 0.999;
constexpr double kCheckerSquares = 32.0;  // squares per texture repeat of the generated checkerboard
constexpr double kCheckerSize = 1.25;     // world size of one square on the finish sheet

// The gate is modelled in its own coordinates; this undoes the game's placement of it.
glm::dvec3 gateLocal(const glm::dvec3& world) {
  // The order of the members matches the world axes; the finish sheet, at world height -2.05, is
  // stored at 0.2.
  return {world.x / kGateScaleX, world.y + kGateLowering, world.z - kGateShiftZ};
}

// A box given in world coordinates, each face checkered with squares of the given size.
void addCheckerBox(ModelMesh& mesh, int material, const glm::dvec3& centre, const glm::dvec3& half,
                   double square) {
  for (int axis = 0; axis < 3; ++axis)
    for (int side = -1; side <= 1; side += 2) {
      // a and b follow axis in cyclic order and r carries the sign of the side, so r cross u
      // points out of the box on all six faces.
      int a = (axis + 1) % 3, b = (axis + 2) % 3;
      glm::dvec3 n(0.0), r(0.0), u(0.0);
      n[axis] = side * half[axis];
      r[a] = side * half[a];
      u[b] = half[b];
      glm::dvec2 span(2.0 * half[a] / square / kCheckerSquares, 2.0 * half[b] / square / kCheckerSquares);
      // The panel is made in a scratch mesh so that its corners can be moved to gate coordinates
      // before they join the gate; material 0 is a placeholder that addTriangle below replaces.
      ModelMesh face;
      addPanel(face, 0, centre + n, r, u, glm::dvec2(0.0), span);
      for (ModelTriangle t : face.triangles) {
        for (ModelVertex& v : t.corners) v.position = gateLocal(v.position);
        mesh.addTriangle(material, t.corners[0], t.corners[1], t.corners[2]);
      }
    }
}

}  // namespace

void addFinishGate(const CourseLayout& layout, std::vector<CourseFile>& files) {
  ModelMesh mesh;
  int checker = mesh.material("checker", glm::dvec3(1.0));
  int post = mesh.material("post", {0.95, 0.22, 0.12});
  // The boxes below are aligned to the world axes, so the gate fits the road only where it runs
  // along z, as it does on the opening straight.
  CoursePose pose = layout.poseAt(layout.gateS);
  const double floorY = -kCourseLowering, sheetHeight = 0.15;
  // Three squares of 1.25 along the road and eight across its width of 10 keep the checks square;
  // the 1.5 here is half of along and must change with it.
  const double halfDepth = 1.5 * kCheckerSize, halfWidth = kTrackHalfWidth;
  // The sheet the wheels cut through: deep enough that no frame steps over it.
  const int across = 8, along = 3;
  for (int i = 0; i < across; ++i)
    for (int j = 0; j < along; ++j) {
      auto corner = [&](int a, int b) {
        ModelVertex v;
        double l = halfWidth - 2.0 * halfWidth * (i + a) / across;
        double f = -halfDepth + 2.0 * halfDepth * (j + b) / along;
        v.position = gateLocal(pose.position + l * pose.left + f * pose.forward +
                               glm::dvec3(0.0, floorY + sheetHeight, 0.0));
        v.normal = glm::dvec3(0.0, 1.0, 0.0);
        v.uv = glm::dvec2((i + a) / kCheckerSquares, (j + b) / kCheckerSquares);
        return v;
      };
      mesh.addQuad(checker, corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1));
    }
  // Posts beside the road and a banner overhead, well above any rider.
  for (double side = -1.0; side <= 1.0; side += 2.0)
    addCheckerBox(mesh, post, pose.position + side * 5.7 * pose.left + glm::dvec3(0.0, floorY + 2.05, 0.0),
                  {0.2, 2.15, 0.2}, 0.2);
  // The half width of 5.9 reaches the outer faces of the posts, 5.7 plus 0.2, and the tops are
  // level at 4.2 above the floor: 3.85 + 0.35 here, 2.05 + 2.15 there.
  addCheckerBox(mesh, checker, pose.position + glm::dvec3(0.0, floorY + 3.85, 0.0), {5.9, 0.35, 0.12}, 0.35);
  addModelFiles(mesh, "finish", files);
}

namespace {

// Rounds what would print as "-0.000" to zero.
double cleanZero(double value) {
  return std::abs(value) < 0.0005 ? 0.0 : value;
}

}  // namespace

std::string coursePathText(const CourseLayout& layout) {
  std::string text;
  double total = layout.length();
  // The step is fitted to the lap so that the last point, which the loop includes, falls back on
  // the start: a lap of 1501 gets 751 steps of just under 2 and 752 lines.
  int points = static_cast<int>(std::round(total / 2.0));
  for (int i = 0; i <= points; ++i) {
    double s = layout.startS + total * i / points;
    CoursePose pose = layout.poseAt(s);
    glm::dvec3 at = pose.position + layout.driverLateral(s) * pose.left;
    double y = layout.driverOnCeiling(s) ? kCeilingHeight - kCourseLowering : -kCourseLowering;
    char line[96];
    std::snprintf(line, sizeof line, "%.3f %.3f %.3f\n", cleanZero(at.x), y, cleanZero(at.z));
    text += line;
  }
  return text;
}

std::vector<CourseFile> makeCourseFiles(const CourseLayout& layout) {
  std::vector<CourseFile> files;
  addFloorModels(layout, files);
  addFinishGate(layout, files);
  addObstacleModels(layout, files);
  files.push_back({"course_path.txt", coursePathText(layout)});
  return files;
}

// A course's own files, made from its layout: the four floor models, the finish gate, the three obstacle
// models and the reference driving line. They are made in memory; whoever keeps them decides how they are
// written (the asset generator plainly, the game safely and with checksums).
#pragma once

#include <string>
#include <vector>

#include "assets/course_layout.h"
#include "assets/model_mesh.h"

struct CourseFile {
  std::string name;  // file name in the course's folder
  std::string contents;
};

// boden_gerade, boden_kurve_klein, boden_kurve_gross, boden_uebergang, finish, boom, babylon and ghoul
// (.obj and .mtl each), and course_path.txt.
std::vector<CourseFile> makeCourseFiles(const CourseLayout& layout);

// The floor models (.obj and .mtl each).
void addFloorModels(const CourseLayout& layout, std::vector<CourseFile>& files);
// finish.obj/.mtl, in the gate's own coordinates (the game lowers it by 2.25 and shifts it 0.01 along z).
void addFinishGate(const CourseLayout& layout, std::vector<CourseFile>& files);
// course_path.txt: "x y z" per line, world coordinates, about every 2 units from the start round the lap
// back to it; y is -2.2 on the floor and +2.2 on the ceiling (a change of y is a flip).
std::string coursePathText(const CourseLayout& layout);

// Both files of one model.
void addModelFiles(const ModelMesh& mesh, const std::string& base, std::vector<CourseFile>& files);

/*
 * Fills a record of one program's uniform locations, asking GL again only when the program changes
 * or more lights are wanted; a missing name gives -1, which glUniform calls ignore.
 */
#include "render/phong_locations.h"

#include <string>

void PhongLocations::find(GLuint newProgram, size_t lightTotal) {
  // The reset also empties lights, so the loop below starts again from index 0 for the new
  // program.
  if (program != newProgram) {
    *this = PhongLocations{};
    program = newProgram;
    auto at = [newProgram](const char* name) { return glGetUniformLocation(newProgram, name); };
    transform = at("transform_matrix");
    view = at("view_matrix");
    transposedInverseTransform = at("transp_inv_transform_matrix");
    projection = at("projection_matrix");
    lightMatrix = at("lightmatrix");
    lightProjection = at("lightprojmatrix");
    inverseView = at("inverse_view_matrix");
    lightCount = at("in_lightcount");
    lightIntensity = at("in_lightintensity");
    ambient = at("in_ambientcoefficient");
    diffuse = at("in_diffusecoefficient");
    specular = at("in_specularcoefficient");
    shininess = at("in_shininess");
    colorTexture = at("in_tex");
    bumpTexture = at("in_bump");
    shadowMap = at("in_shadowmap");
  }
  // With 2 entries held and a total of 5 it looks up 2, 3 and 4; a smaller total removes none.
  for (size_t i = lights.size(); i < lightTotal; ++i) {
    const std::string index = std::to_string(i) + "]";
    lights.push_back({glGetUniformLocation(program, ("in_lightpos[" + index).c_str()),
                      glGetUniformLocation(program, ("in_lightintensity[" + index).c_str())});
  }
}

// SPDX-License-Identifier: Apache-2.0
// Turning body descriptions into Bullet shapes, masses and flags.
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/world_impl.h"

namespace bd::phys {

namespace {

// Bullet misbehaves with zero-size convex shapes; nothing in a level is smaller than this (metres).
constexpr float kMinSize = 0.001f;

// Keeps the magnitude and drops the sign, so -2 becomes 2. NaN, infinity and anything within
// kMinSize of zero come back as kMinSize, which lets makeConvex pass every dimension through here
// and always hand Bullet a usable size.
float positive(float v) { return (std::isfinite(v) && std::fabs(v) > kMinSize) ? std::fabs(v) : kMinSize; }

// Returns null only for a mesh, whose shape needs vertex and index buffers kept beside it;
// buildShapes sends those to makeMesh instead.
std::unique_ptr<btCollisionShape> makeConvex(const Shape& s) {
  switch (s.kind) {
    case ShapeKind::Box: {
      glm::vec3 h(positive(s.halfExtents.x), positive(s.halfExtents.y), positive(s.halfExtents.z));
      auto box = std::make_unique<btBoxShape>(toBt(h));
      // The default margin (4 cm) would round off small boxes; keep it under a fifth of the size.
      float smallest = std::min(h.x, std::min(h.y, h.z));
      // At a half extent of 0.2 m a fifth is exactly Bullet's 0.04 m, so the margin does not jump
      // at the limit. A smallest half extent of 0.1 m gives 0.02 m.
      if (smallest < 0.2f) box->setMargin(smallest * 0.2f);
      return box;
    }
    case ShapeKind::Sphere:
      return std::make_unique<btSphereShape>(positive(s.radius));
    case ShapeKind::Capsule: {
      float r = positive(s.radius);
      // Shape height is the full height including both caps, while Bullet wants only the straight
      // middle part. Radius 0.5 and height 2 leave 1; height 0.6 would leave -0.4, is clamped to 0
      // and gives a sphere.
      float cylinder = std::isfinite(s.height) ? std::max(0.0f, s.height - 2.0f * r) : 0.0f;
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case ShapeKind::Mesh:
      break;
  }
  return nullptr;
}

// Checks everything before allocating, so a failure returns null with `problem` filled in and
// leaves nothing half built. The result owns the buffers as well as the shape, because Bullet
// reads them in place for as long as the shape lives.
std::unique_ptr<MeshData> makeMesh(const Shape& s, std::string& problem) {
  if (s.indices.size() < 3 || s.indices.size() % 3 != 0) {
    problem = "mesh collider needs whole triangles";
    return nullptr;
  }
  for (const auto& v : s.vertices) {
    if (!finite(v)) {
      problem = "mesh collider has a vertex that is not finite";
      return nullptr;
    }
  }
  for (std::uint32_t i : s.indices) {
    // Bullet does not check indices against the vertex count, so one bad index would make it read
    // past the buffer. With no vertices at all every index fails here.
    if (i >= s.vertices.size()) {
      problem = "mesh collider index out of range";
      return nullptr;
    }
  }
  auto mesh = std::make_unique<MeshData>();
  // Flattened to three tightly packed floats per vertex, which is what m_vertexStride below
  // promises.
  mesh->vertices.reserve(s.vertices.size() * 3);
  for (const auto& v : s.vertices) {
    mesh->vertices.push_back(v.x);
    mesh->vertices.push_back(v.y);
    mesh->vertices.push_back(v.z);
  }
  mesh->indices.assign(s.indices.begin(), s.indices.end());
  btIndexedMesh part;
  part.m_numTriangles = int(mesh->indices.size() / 3);
  // These are borrowed pointers. Both vectors must be full before this point and must not grow
  // later, or a reallocation would leave Bullet with dangling addresses.
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
  part.m_triangleIndexStride = 3 * int(sizeof(int));
  part.m_numVertices = int(s.vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
  part.m_vertexStride = 3 * int(sizeof(float));
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  mesh->array = std::make_unique<btTriangleIndexVertexArray>();
  mesh->array->addIndexedMesh(part, PHY_INTEGER);
  // The constructor builds its bounding volume tree from the triangles straight away, so the
  // vertex array has to be complete first. `true` selects the quantized, more compact tree.
  mesh->shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
  return mesh;
}

// Exact comparison is enough: a shape that is only nearly unplaced, or whose rotation is the
// equivalent quaternion with w = -1, just takes the compound route in buildShapes.
bool isIdentity(const Shape& s) {
  return s.offset == glm::vec3(0.0f) && normalised(s.rotation) == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Always returns a usable rotation: non-finite input and lengths below 1e-6 become identity rather
// than being divided by almost nothing. Note that the glm constructor takes w first.
glm::quat normalised(const glm::quat& q) {
  if (!finite(q)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (len < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  return glm::quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

// The factories store their arguments unchecked. Sizes are repaired in makeConvex, meshes are
// checked in makeMesh, and offsets and rotations are cleaned up in buildShapes.
Shape Shape::box(const glm::vec3& halfExtents, const glm::vec3& offset, const glm::quat& rotation) {
  Shape s;
  s.kind = ShapeKind::Box;
  s.halfExtents = halfExtents;
  s.offset = offset;
  s.rotation = rotation;
  return s;
}

Shape Shape::sphere(float radius, const glm::vec3& offset) {
  Shape s;
  s.kind = ShapeKind::Sphere;
  s.radius = radius;
  s.offset = offset;
  return s;
}

Shape Shape::capsule(float radius, float height, const glm::vec3& offset, const glm::quat& rotation) {
  Shape s;
  s.kind = ShapeKind::Capsule;
  s.radius = radius;
  s.height = height;
  s.offset = offset;
  s.rotation = rotation;
  return s;
}

Shape Shape::mesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices,
                  const glm::vec3& offset, const glm::quat& rotation) {
  Shape s;
  s.kind = ShapeKind::Mesh;
  s.vertices = std::move(vertices);
  s.indices = std::move(indices);
  s.offset = offset;
  s.rotation = rotation;
  return s;
}

// Builds everything in locals and moves it into the body only at the end, so the false return
// leaves the body as it was. A bad mesh is skipped with a warning and the rest still count; if
// nothing remains, the root is an empty compound. Uses body.motion and body.com, which must be set
// beforehand.
bool World::Impl::buildShapes(Body& body, const std::vector<Shape>& shapes) {
  bool anyMesh = false;
  for (const auto& s : shapes) anyMesh = anyMesh || s.kind == ShapeKind::Mesh;
  if (anyMesh && body.motion == MotionType::Dynamic) {
    log::warn("physics: a mesh collider cannot be on a dynamic body");
    return false;
  }

  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::vector<std::unique_ptr<MeshData>> meshes;
  std::vector<const Shape*> placed;
  for (const auto& s : shapes) {
    if (s.kind == ShapeKind::Mesh) {
      std::string problem;
      auto mesh = makeMesh(s, problem);
      if (!mesh) {
        log::warn("physics: " + problem + ", collider skipped");
        continue;
      }
      meshes.push_back(std::move(mesh));
      placed.push_back(&s);
      // The null keeps children and placed at the same index for each shape.
      children.push_back(nullptr);  // owned by the mesh record
    } else {
      children.push_back(makeConvex(s));
      placed.push_back(&s);
    }
  }

  // Meshes are found by counting nulls, so call this with rising i and one shared meshIndex. For
  // box, mesh, sphere, mesh the children are box, null, sphere, null: i = 1 takes meshes[0] and i
  // = 3 takes meshes[1].
  auto childShape = [&](std::size_t i, std::size_t& meshIndex) -> btCollisionShape* {
    if (children[i]) return children[i].get();
    return meshes[meshIndex++]->shape.get();
  };

  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* root = nullptr;
  // A lone shape can be the root itself only if it sits exactly at the centre of mass, since that
  // is where Bullet puts a body's origin. Any offset, rotation or shifted centre needs a compound
  // to hold the transform.
  bool direct = placed.size() == 1 && isIdentity(*placed[0]) && body.com == glm::vec3(0.0f);
  std::size_t meshIndex = 0;
  if (direct) {
    root = childShape(0, meshIndex);
  } else {
    compound = std::make_unique<btCompoundShape>(true, int(placed.size()));
    btTransform toCom(btQuaternion::getIdentity(), toBt(-body.com));
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const Shape& s = *placed[i];
      btTransform local(toBt(normalised(s.rotation)), toBt(finite(s.offset) ? s.offset : glm::vec3(0.0f)));
      // Moves the shape from the body's own frame to the centre-of-mass frame. With com (0,1,0), a
      // shape offset by (0,1,0) ends up at the Bullet origin.
      compound->addChildShape(toCom * local, childShape(i, meshIndex));
    }
    root = compound.get();
  }

  // Moving the owners does not move the shapes they point to, so root and the compound's child
  // pointers stay valid.
  body.children = std::move(children);
  body.meshes = std::move(meshes);
  body.compound = std::move(compound);
  body.root = root;
  body.hasMesh = anyMesh;
  body.shapeDescs = shapes;
  return true;
}

// Needs body.rb, and for a dynamic body the root from buildShapes. Can be run again after a change
// of motion type or trigger state, since the flags it controls are cleared first and then set
// anew.
void World::Impl::applyMassAndFlags(Body& body) {
  btRigidBody& rb = *body.rb;
  int flags = rb.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (body.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rb.setDamping(0, 0);  // drag is applied by the world's own rule
  switch (body.motion) {
    case MotionType::Static:
      rb.setMassProps(0, btVector3(0, 0, 0));
      rb.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
      rb.forceActivationState(ACTIVE_TAG);
      break;
    case MotionType::Kinematic:
      // setMassProps(0) marks the body static; the kinematic flag must replace that afterwards.
      rb.setMassProps(0, btVector3(0, 0, 0));
      rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      // A kinematic body is moved from outside, so it must not fall asleep while it happens to
      // stand still.
      rb.forceActivationState(DISABLE_DEACTIVATION);
      break;
    case MotionType::Dynamic: {
      btVector3 inertia(0, 0, 0);
      if (body.compound && body.compound->getNumChildShapes() == 0) {
        // No collider: inertia of a solid sphere of radius 0.5 m.
        float i = 0.4f * body.mass * 0.25f;
        // From 2/5 m r²: a 10 kg body gets 0.4 * 10 * 0.25 = 1 on each axis. An empty compound has
        // no volume to derive inertia from, and zero inertia would stop the body from turning.
        inertia.setValue(i, i, i);
      } else {
        body.root->calculateLocalInertia(body.mass, inertia);
      }
      rb.setMassProps(body.mass, inertia);
      rb.setCollisionFlags(flags);
      // Forced, because the plain setter refuses to leave DISABLE_DEACTIVATION and the body could
      // then never be allowed to sleep again.
      rb.forceActivationState(body.canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
      rb.setDeactivationTime(0);
      break;
    }
  }
  rb.updateInertiaTensor();
  // Gravity is set per body here; Bullet must not overwrite it when the body is added.
  rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // Must follow setMassProps: Bullet turns this acceleration into a force using the mass the body
  // has at this moment.
  rb.setGravity(gravityOf(body));
}

// Brings the body to rest where it is. The interpolation values are reset too, or Bullet would go
// on extrapolating the drawn pose from the old velocity.
void World::Impl::clearMotion(Body& body) {
  btRigidBody& rb = *body.rb;
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  rb.setInterpolationWorldTransform(rb.getWorldTransform());
  rb.clearForces();
}

btTransform World::Impl::comOffset(const Body& body) const {
  return btTransform(btQuaternion::getIdentity(), toBt(body.com));
}

// Callers work with the body's origin, Bullet with its centre of mass. Origin (10,0,0) with com
// (0,1,0) gives (10,1,0) unrotated; the offset turns with the body, so a half turn about x gives
// (10,-1,0).
btTransform World::Impl::originToBullet(const Body& body, const glm::vec3& pos, const glm::quat& rot) const {
  return btTransform(toBt(normalised(rot)), toBt(pos)) * comOffset(body);
}

// Inverse of originToBullet: (10,1,0) with com (0,1,0) and no rotation returns (10,0,0). The same
// com must be in force for both directions.
void World::Impl::bulletToOrigin(const Body& body, const btTransform& t, glm::vec3& pos, glm::quat& rot) const {
  btTransform origin = t * btTransform(btQuaternion::getIdentity(), toBt(-body.com));
  pos = toGlm(origin.getOrigin());
  rot = normalised(toGlm(origin.getRotation()));
}

}  // namespace bd::phys

// SPDX-License-Identifier: Apache-2.0
// Reading a binary glTF into a ModelAsset. tinygltf parses the container and the JSON; everything it
// hands over (indices, accessors, buffer ranges, images) is checked here before it is read.
#include "platform/render/model/model_asset.h"

#include <tiny_gltf.h>

#include <stb/stb_image.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>

namespace bd {

namespace {

// Mirrors x: the file's right-handed frame to the game's.
const glm::mat4 kMirrorX = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));

// A model is one self-contained file: no path the file names is ever opened. (Every path "exists",
// so that the parser asks to read it and hears why it may not.)
bool refuseExists(const std::string&, void*) { return true; }
// Leaves the path as it is, so refuseRead can quote it.
std::string keepPath(const std::string& path, void*) { return path; }
// Returning false makes the parser count the read as failed. The path is cut to 80 characters to
// keep the message short.
bool refuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += "refers to another file ('" + path.substr(0, 80) + "'); a model must be one .glb";
  return false;
}
bool refuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Reaches decodeImage through tinygltf's untyped user pointer. It owns nothing, so it and the
// model must both last until the parse ends; in readGlb both are locals around that call.
struct ImageContext {
  const tinygltf::Model* model = nullptr;  // the model being read (its buffers are read first)
  int maxSide = 0;
};

// tinygltf hands an image kept in a buffer view over without checking the view against its
// buffer; the bytes are decoded only when they lie inside a buffer the file really holds (or
// inside a decoded data URI, which tinygltf owns and sizes itself).
bool insideSomeBuffer(const tinygltf::Model& model, const unsigned char* bytes, std::size_t size) {
  // Addresses are compared as integers because ordering pointers into different arrays is
  // unspecified in C++.
  const auto p = reinterpret_cast<std::uintptr_t>(bytes);
  for (const tinygltf::Buffer& b : model.buffers) {
    if (b.data.empty()) continue;
    const auto begin = reinterpret_cast<std::uintptr_t>(b.data.data());
    // Written with subtractions so that no sum can wrap. In a 100-byte buffer with p 90 bytes in,
    // a size of 10 passes and 11 fails.
    if (p >= begin && p - begin <= b.data.size() && size <= b.data.size() - (p - begin)) return true;
  }
  return false;
}

// The image callback for tinygltf. A failure appends its reason to err and returns false; success
// leaves RGBA8 pixels in the image, the layout readMaterials checks for.
bool decodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
  const ImageContext& ctx = *static_cast<const ImageContext*>(user);
  const std::string which = "image " + std::to_string(index);
  if (!bytes || size <= 0) {
    if (err) *err += which + " is empty";
    return false;
  }
  if (image->bufferView >= 0 && !insideSomeBuffer(*ctx.model, bytes, std::size_t(size))) {
    if (err) *err += which + " lies outside the file's buffers";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // This reads only the picture's header, so the side limit applies before memory for the pixels
  // is taken. A small compressed file can claim a huge picture.
  if (!stbi_info_from_memory(bytes, size, &w, &h, &channels)) {
    if (err) *err += which + " is not a picture that can be decoded";
    return false;
  }
  if (w < 1 || h < 1 || w > ctx.maxSide || h > ctx.maxSide) {
    if (err) *err += which + " is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than the " +
                     std::to_string(ctx.maxSide) + " a side allowed";
    return false;
  }
  // Asking for 4 makes stb expand grey and RGB pictures to RGBA. channels still reports the file's
  // own count, which is why component is set to 4 below and not to channels.
  unsigned char* px = stbi_load_from_memory(bytes, size, &w, &h, &channels, 4);
  if (!px) {
    if (err) *err += which + " could not be decoded";
    return false;
  }
  image->width = w;
  image->height = h;
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  // The pixels are copied into the image, so stb's own block must be freed afterwards.
  image->image.assign(px, px + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(px);
  return true;
}

// Bytes in one component. A type that is not listed gives 0, which elements turns into an error.
std::size_t componentBytes(int componentType) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

// The bytes of one accessor, checked to lie inside its buffer view and the view inside its buffer.
struct Elements {
  // Points into the model's buffer and owns nothing, so it is good only while the model stays
  // alive and unchanged.
  const unsigned char* first = nullptr;
  std::size_t count = 0;
  // Bytes from the start of one element to the start of the next; larger than the element when
  // attributes are interleaved.
  std::size_t stride = 0;
  int componentType = 0;
};

// Turns one parsed model into a ModelAsset. The helpers return false through fail, which records
// the reason, and read then gives up the whole asset. The totals and m_meshParts only grow, so a
// Reader serves a single read.
class Reader {
 public:
  Reader(const tinygltf::Model& m, const std::string& file, const ModelLimits& limits)
      : m_model(m), m_file(file), m_limits(limits) {}

  // Gives a complete asset, or null with the reason in error(); a half-filled asset is never
  // handed out.
  std::shared_ptr<ModelAsset> read() {
    // The parser keeps going past a picture it could not fetch; a model here is one file.
    for (std::size_t i = 0; i < m_model.images.size(); ++i) {
      const std::string& uri = m_model.images[i].uri;
      // rfind at position 0 is a starts-with test. The comma expression runs fail for its message
      // and then yields the null pointer to return.
      if (!uri.empty() && uri.rfind("data:", 0) != 0)
        return fail("image " + std::to_string(i) + " refers to another file; a model must be one .glb"), nullptr;
    }
    auto out = std::make_shared<ModelAsset>();
    out->name = m_file;
    // The order matters: primitives check their material number against out.materials, and nodes
    // look up the mesh lists that readMeshes leaves in m_meshParts.
    if (!readMaterials(*out) || !readMeshes(*out) || !readNodes(*out)) return nullptr;
    return out;
  }
  const std::string& error() const { return m_error; }

 private:
  // Keeps the first message, and always returns false so that a caller can report and leave in one
  // statement.
  bool fail(const std::string& why) {
    if (m_error.empty()) m_error = m_file + ": " + why;
    return false;
  }

  // Follows an accessor to its view and buffer, testing each index before using it. On success a
  // caller may read out.count elements, out.stride apart, with no range checks of its own; on
  // failure out is left untouched.
  bool elements(int accessor, int type, std::initializer_list<int> componentTypes, const std::string& what,
                Elements& out) {
    if (accessor < 0 || std::size_t(accessor) >= m_model.accessors.size())
      return fail(what + " names accessor " + std::to_string(accessor) + ", which the file does not have");
    const tinygltf::Accessor& a = m_model.accessors[std::size_t(accessor)];
    const std::string name = what + " (accessor " + std::to_string(accessor) + ")";
    // Sparse data is a base array plus a list of replacements, which one pointer and a stride
    // cannot describe.
    if (a.sparse.isSparse) return fail(name + " is sparse, which models here do not use");
    if (a.type != type) return fail(name + " has the wrong element type");
    if (std::find(componentTypes.begin(), componentTypes.end(), a.componentType) == componentTypes.end())
      return fail(name + " has the wrong component type");
    // glTF lets an accessor leave out its view, meaning all zeros; that arrives as -1 and is
    // refused here as well.
    if (a.bufferView < 0 || std::size_t(a.bufferView) >= m_model.bufferViews.size())
      return fail(name + " names buffer view " + std::to_string(a.bufferView) + ", which the file does not have");
    const tinygltf::BufferView& v = m_model.bufferViews[std::size_t(a.bufferView)];
    if (v.buffer < 0 || std::size_t(v.buffer) >= m_model.buffers.size())
      return fail(name + ": its buffer view names a buffer the file does not have");
    const std::vector<unsigned char>& data = m_model.buffers[std::size_t(v.buffer)].data;
    // The length is compared with what remains after the offset, since adding the two could wrap
    // and pass.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
      return fail(name + ": its buffer view reaches past the end of its buffer");
    const std::size_t element = componentBytes(a.componentType) * std::size_t(tinygltf::GetNumComponentsInType(a.type));
    // A stride of 0 means tightly packed: a vector of three floats then steps by 3 * 4 = 12 bytes.
    const std::size_t stride = v.byteStride == 0 ? element : v.byteStride;
    if (element == 0 || stride < element) return fail(name + " has a stride shorter than its elements");
    // The index limit also caps vertex attributes here. It has to come before the multiplication
    // below, which relies on a bounded count.
    if (a.count > m_limits.maxIndices) return fail(name + " holds more elements than a model may");
    // count - 1 would wrap at zero. The last element needs only its own bytes and not a whole
    // stride: 3 elements of 12 bytes at stride 32 span 2 * 32 + 12 = 76.
    if (a.count > 0) {
      // count and stride are bounded, so this cannot overflow.
      const std::size_t span = (a.count - 1) * stride + element;
      if (a.byteOffset > v.byteLength || span > v.byteLength - a.byteOffset)
        return fail(name + " reaches past the end of its buffer view");
    }
    out.first = data.data() + v.byteOffset + a.byteOffset;
    out.count = a.count;
    out.stride = stride;
    out.componentType = a.componentType;
    return true;
  }

  // Copies a vector accessor into out. N must be 2 or 3, as anything but 2 is looked up as a
  // three-part vector. Only float components are accepted, so texture coordinates packed as
  // integers are refused. After a failure out may be partly filled and should be dropped.
  template <int N>
  bool floats(int accessor, const std::string& what, std::vector<glm::vec<N, float>>& out) {
    const int type = N == 2 ? TINYGLTF_TYPE_VEC2 : TINYGLTF_TYPE_VEC3;
    Elements e;
    if (!elements(accessor, type, {TINYGLTF_COMPONENT_TYPE_FLOAT}, what, e)) return false;
    out.resize(e.count);
    for (std::size_t i = 0; i < e.count; ++i) {
      float f[N];
      // Copied by bytes because the file's offsets and strides need not leave a float on an
      // aligned address.
      std::memcpy(f, e.first + i * e.stride, sizeof f);
      for (int c = 0; c < N; ++c) {
        // A single NaN or infinity would spread into the normals that mesh::fromData works out
        // from the positions.
        if (!std::isfinite(f[c])) return fail(what + " holds a value that is not a finite number");
        out[i][c] = f[c];
      }
    }
    return true;
  }

  // Widens 1, 2 or 4 byte indices to 32 bits and checks each against vertexCount, so the positions
  // have to be read first.
  bool indices(int accessor, std::size_t vertexCount, const std::string& what, std::vector<std::uint32_t>& out) {
    Elements e;
    if (!elements(accessor, TINYGLTF_TYPE_SCALAR,
                  {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                  what, e))
      return false;
    if (e.count % 3 != 0) return fail(what + " do not make whole triangles");
    out.resize(e.count);
    for (std::size_t i = 0; i < e.count; ++i) {
      const unsigned char* p = e.first + i * e.stride;
      std::uint32_t v = 0;
      if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
        v = *p;
      } else if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
        std::uint16_t s;
        std::memcpy(&s, p, 2);
        v = s;
      } else {
        std::memcpy(&v, p, 4);
      }
      if (v >= vertexCount) return fail(what + " name vertex " + std::to_string(v) + " of " + std::to_string(vertexCount));
      out[i] = v;
    }
    return true;
  }

  // Adds one Material for each glTF material in file order, so a primitive's material number
  // indexes out.materials directly.
  bool readMaterials(ModelAsset& out) {
    // Textures that use the same picture share one Texture2D. Its sampler setting is taken from
    // the texture that first brings the picture in.
    std::map<int, std::shared_ptr<Texture2D>> textures;  // by image
    for (std::size_t i = 0; i < m_model.materials.size(); ++i) {
      const tinygltf::Material& g = m_model.materials[i];
      // The index stands in for a missing name: in "a.glb" an unnamed material 2 becomes
      // "a.glb#2".
      auto mat = std::make_shared<Material>(m_file + "#" + (g.name.empty() ? std::to_string(i) : g.name));
      mat->setShader("Standard");
      const auto& pbr = g.pbrMetallicRoughness;
      if (pbr.baseColorFactor.size() == 4) {
        mat->setColor("_Color", Color(float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                                      float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3])));
      }
      // Shiny paint and glass have low roughness; the look's gloss is its opposite.
      mat->setFloat("_Glossiness", std::clamp(1.0f - float(pbr.roughnessFactor), 0.0f, 1.0f));
      // Black emission, the glTF default, leaves the keyword off, so the shader's emission part is
      // switched on only where some channel glows.
      if (g.emissiveFactor.size() == 3 && (g.emissiveFactor[0] > 0 || g.emissiveFactor[1] > 0 || g.emissiveFactor[2] > 0)) {
        mat->enableKeyword("_EMISSION");
        mat->setColor("_EmissionColor", Color(float(g.emissiveFactor[0]), float(g.emissiveFactor[1]),
                                              float(g.emissiveFactor[2]), 1));
      }
      // An index of -1 means no base colour texture, and "_MainTex" is then left unset.
      if (const int t = pbr.baseColorTexture.index; t >= 0) {
        if (std::size_t(t) >= m_model.textures.size()) return fail("material " + std::to_string(i) + " names a texture the file does not have");
        const int source = m_model.textures[std::size_t(t)].source;
        if (source < 0 || std::size_t(source) >= m_model.images.size())
          return fail("texture " + std::to_string(t) + " names an image the file does not have");
        // The lookup inserts an empty pointer for a new picture. tex is a reference into the map,
        // so assigning it below also fills the cache.
        auto& tex = textures[source];
        if (!tex) {
          const tinygltf::Image& img = m_model.images[std::size_t(source)];
          // decodeImage leaves four bytes a pixel, so a 64x32 picture must hold 8192 bytes; any
          // other amount is refused.
          if (img.image.size() != std::size_t(img.width) * std::size_t(img.height) * 4)
            return fail("image " + std::to_string(source) + " was not decoded");
          tex = Texture2D::fromPixels(m_file + "#image" + std::to_string(source), img.width, img.height, img.image);
          // A palette of flat colours asks for texel-exact sampling.
          const int sampler = m_model.textures[std::size_t(t)].sampler;
          if (sampler >= 0 && std::size_t(sampler) < m_model.samplers.size())
            tex->nearest = m_model.samplers[std::size_t(sampler)].magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST;
        }
        mat->setTexture("_MainTex", tex);
      }
      out.materials.push_back(std::move(mat));
    }
    return true;
  }

  // Reads and checks one primitive in the file's own frame, converts it to the game's, and appends
  // exactly one entry to out.meshes on success. readMeshes counts on that single entry.
  bool readPrimitive(const tinygltf::Primitive& p, const std::string& what, ModelAsset& out) {
    // -1 is tinygltf's unset value, and glTF's default mode is triangles.
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) return fail(what + " is not made of triangles");
    const auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) return fail(what + " has no positions");
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    if (!floats<3>(pos->second, what + " positions", positions)) return false;
    // The total runs over the whole model, so many small primitives cannot add up past the limit.
    m_vertices += positions.size();
    if (m_vertices > m_limits.maxVertices) return fail("holds more vertices than a model may");
    if (auto n = p.attributes.find("NORMAL"); n != p.attributes.end()) {
      if (!floats<3>(n->second, what + " normals", normals)) return false;
      if (normals.size() != positions.size()) return fail(what + " has a different number of normals and positions");
    }
    if (auto t = p.attributes.find("TEXCOORD_0"); t != p.attributes.end()) {
      if (!floats<2>(t->second, what + " texture coordinates", uvs)) return false;
      if (uvs.size() != positions.size()) return fail(what + " has a different number of texture coordinates and positions");
    }
    std::vector<std::uint32_t> tris;
    if (p.indices >= 0) {
      if (!indices(p.indices, positions.size(), what + " indices", tris)) return false;
    } else {
      // Without indices, each three vertices in a row form a triangle: 6 positions give (0, 1, 2)
      // and (3, 4, 5).
      if (positions.size() % 3 != 0) return fail(what + " does not make whole triangles");
      tris.resize(positions.size());
      for (std::size_t i = 0; i < tris.size(); ++i) tris[i] = std::uint32_t(i);
    }
    m_indices += tris.size();
    if (m_indices > m_limits.maxIndices) return fail("holds more triangles than a model may");
    // -1 stands for a primitive without a material and is passed on as it is. The upper bound
    // relies on readMaterials having run.
    if (p.material < -1 || p.material >= int(out.materials.size()))
      return fail(what + " names material " + std::to_string(p.material) + ", which the file does not have");

    // The same mirror as kMirrorX, applied to the vertices; localTransform applies it to the node
    // matrices, and the two must change together.
    for (auto& v : positions) v.x = -v.x;
    for (auto& n : normals) n.x = -n.x;
    for (auto& uv : uvs) uv.y = 1.0f - uv.y;  // the file's rows run down from the top of the picture
    // Mirroring turns triangles inside out, so two corners trade places: (0, 1, 2) becomes (0, 2,
    // 1) and faces outward again.
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) std::swap(tris[i + 1], tris[i + 2]);
    // This must follow the flips, because fromData derives missing normals from the positions and
    // the winding.
    MeshData data = mesh::fromData(std::move(positions), std::move(normals), std::move(uvs), std::move(tris));
    // An empty MeshData passes valid(), so the second test is the one that catches the empty mesh
    // fromData returns for data it rejects.
    if (!data.valid() || data.indices.empty()) return fail(what + " does not fit together");
    out.meshes.push_back({std::make_shared<const MeshData>(std::move(data)), p.material});
    return true;
  }

  // Flattens glTF meshes, which may have several primitives, into out.meshes and notes which
  // entries belong to which. One primitive followed by a mesh of two gives the lists {0} and {1,
  // 2}.
  bool readMeshes(ModelAsset& out) {
    for (std::size_t i = 0; i < m_model.meshes.size(); ++i) {
      std::vector<int> drawn;
      const tinygltf::Mesh& mesh = m_model.meshes[i];
      for (std::size_t j = 0; j < mesh.primitives.size(); ++j) {
        const std::string what = "mesh " + std::to_string(i) + " part " + std::to_string(j);
        if (!readPrimitive(mesh.primitives[j], what, out)) return false;
        drawn.push_back(int(out.meshes.size()) - 1);
      }
      // Added even when the mesh has no primitives, so that list i still belongs to glTF mesh i.
      m_meshParts.push_back(std::move(drawn));
    }
    return true;
  }

  // Builds the node's matrix relative to its parent, in the game's frame. A full 16-number matrix
  // wins over separate translation, rotation and scale. It returns false without a message,
  // leaving readNodes to name the node.
  bool localTransform(const tinygltf::Node& n, glm::mat4& out) {
    glm::mat4 m(1);
    if (n.matrix.size() == 16) {
      float f[16];
      for (int i = 0; i < 16; ++i) f[i] = float(n.matrix[std::size_t(i)]);
      m = glm::make_mat4(f);  // column-major, as glTF writes it
    } else {
      // These defaults make up the identity, so a part the node leaves out changes nothing.
      glm::vec3 t(0), s(1);
      glm::quat r(1, 0, 0, 0);
      if (n.translation.size() == 3) t = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
      if (n.scale.size() == 3) s = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
      // glTF stores a quaternion as x, y, z, w, while glm's constructor takes w first.
      if (n.rotation.size() == 4)
        r = glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]));
      // Read from the right: scale, then rotate, then translate, the order glTF lays down.
      m = glm::translate(glm::mat4(1), t) * glm::mat4_cast(glm::normalize(r)) * glm::scale(glm::mat4(1), s);
    }
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        if (!std::isfinite(m[c][r])) return false;
    // The vertices are already mirrored, so the right-hand mirror takes them back to the file's
    // frame and the left-hand one returns the result to the game's. A move of (2, 0, 0) becomes
    // (-2, 0, 0). Down a chain of parents the inner mirrors cancel.
    out = kMirrorX * m * kMirrorX;
    return true;
  }

  // Copies the nodes under their own indices, derives each parent from the children lists, makes
  // sure the links form trees, and then picks the roots.
  bool readNodes(ModelAsset& out) {
    const std::size_t count = m_model.nodes.size();
    if (count > m_limits.maxNodes) return fail("holds more nodes than a model may");
    // Sized once up front, because a node may set the parent of a later one, and the reference n
    // must stay valid.
    out.nodes.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const tinygltf::Node& g = m_model.nodes[i];
      ModelNode& n = out.nodes[i];
      n.name = g.name;
      if (!localTransform(g, n.local)) return fail("node " + std::to_string(i) + " has a transform that is not finite");
      if (g.mesh >= 0) {
        if (std::size_t(g.mesh) >= m_meshParts.size())
          return fail("node " + std::to_string(i) + " names mesh " + std::to_string(g.mesh) + ", which the file does not have");
        // Nodes that name the same glTF mesh get the same indices, so the geometry is shared
        // between them.
        n.meshes = m_meshParts[std::size_t(g.mesh)];
      }
      for (int c : g.children) {
        if (c < 0 || std::size_t(c) >= count)
          return fail("node " + std::to_string(i) + " names child " + std::to_string(c) + ", which the file does not have");
        // A parent already set means another node, or an earlier entry in this same list, has
        // claimed the child. The second test stops a node from naming itself.
        if (out.nodes[std::size_t(c)].parent != -1 || std::size_t(c) == i)
          return fail("node " + std::to_string(c) + " has more than one parent");
        out.nodes[std::size_t(c)].parent = int(i);
        n.children.push_back(c);
      }
    }
    // A loop of children would have every node in it parented; walking up from any node must
    // reach a root within `count` steps.
    for (std::size_t i = 0; i < count; ++i) {
      int at = int(i);
      for (std::size_t steps = 0; at != -1; ++steps) {
        // A chain through all nodes ends before steps reaches count, so going past it means the
        // walk is circling.
        if (steps > count) return fail("the nodes' children form a loop");
        at = out.nodes[std::size_t(at)].parent;
      }
    }
    // With no default named, scene 0 is used. If that scene does not exist, each node without a
    // parent becomes a root.
    const int scene = m_model.defaultScene >= 0 ? m_model.defaultScene : 0;
    if (std::size_t(scene) < m_model.scenes.size()) {
      for (int r : m_model.scenes[std::size_t(scene)].nodes) {
        if (r < 0 || std::size_t(r) >= count) return fail("the scene names a node the file does not have");
        // Otherwise the node would be reached twice, once as a root and once below its parent.
        if (out.nodes[std::size_t(r)].parent != -1) return fail("the scene's node " + std::to_string(r) + " is another node's child");
        out.roots.push_back(r);
      }
    } else {
      for (std::size_t i = 0; i < count; ++i)
        if (out.nodes[i].parent == -1) out.roots.push_back(int(i));
    }
    return true;
  }

  // Held by reference, so the parsed model must outlive the Reader.
  const tinygltf::Model& m_model;
  std::string m_file;
  ModelLimits m_limits;
  std::string m_error;
  std::vector<std::vector<int>> m_meshParts;  // the drawn meshes of each glTF mesh
  std::size_t m_vertices = 0, m_indices = 0;
};

}  // namespace

// Parses a model held in memory and converts it with a Reader. It returns null with error set on
// failure, and leaves error as it was on success.
std::shared_ptr<ModelAsset> readGlb(std::span<const unsigned char> bytes, const std::string& displayName,
                                    std::string& error, const ModelLimits& limits) {
  // Checked before any parsing. The cast to unsigned in the parse call also leans on it, so
  // maxFileBytes must stay within that type's range.
  if (bytes.size() > limits.maxFileBytes) {
    error = displayName + ": " + std::to_string(bytes.size()) + " bytes, more than a model may hold";
    return nullptr;
  }
  tinygltf::Model model;
  tinygltf::TinyGLTF parser;
  // Must be set before the parse, since these callbacks are what keeps the parser from opening
  // files by itself.
  parser.SetFsCallbacks({&refuseExists, &keepPath, &refuseRead, &refuseWrite, nullptr});
  ImageContext images{&model, limits.maxImageSide};
  parser.SetImageLoader(&decodeImage, &images);
  std::string err, warn;
  bool ok = false;
  try {
    ok = parser.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), "");
  } catch (const std::exception& e) {
    // The parser's JSON reader may throw on input it does not expect.
    err = e.what();
  }
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    // The parser can pile up many messages, so only the first 200 characters are kept.
    error = displayName + ": not a glTF model it can read (" + (err.empty() ? "unknown fault" : err.substr(0, 200)) + ")";
    return nullptr;
  }
  Reader reader(model, displayName, limits);
  auto out = reader.read();
  if (!out) error = reader.error();
  return out;
}

// Reads the whole file into memory and passes it to readGlb, with the path as the display name.
// Failures come back as null and a message.
std::shared_ptr<ModelAsset> loadGlbFile(const std::filesystem::path& file, std::string& error,
                                        const ModelLimits& limits) {
  std::error_code ec;
  // The error_code overload reports a missing file through ec; the other one would throw.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = file.string() + ": cannot be read (" + ec.message() + ")";
    return nullptr;
  }
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > limits.maxFileBytes) {
    error = file.string() + ": " + std::to_string(size) + " bytes, more than a model may hold";
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  // A file that shrank since it was measured makes read come up short, which counts as a failure
  // too.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
    error = file.string() + ": cannot be read";
    return nullptr;
  }
  return readGlb(bytes, file.string(), error, limits);
}

}  // namespace bd

// Static geometry: packets read from a package item and drawn with their shaders.
#include "model/static.h"

#include "data/assert.h"
#include "data/printer.h"
#include "data/stream.h"
#include "gfx/packet.h"
#include "gfx/rstate.h"
#include "gfx/texture.h"
#include "gfx/vertexformat.h"
#include "vector/filevalue.h"
#include "vector/matrix44.h"
#include "model/itemread.h"
#include "model/package.h"
#include "model/shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The stored primitive type is one less than the device's triangle list.
const uint32_t drawTri = 3;

// From a direction in the world to environment coordinates: x and y halved and shifted into
// 0 to 1, y reversed so that up is the top of the texture.
const Matrix44 EnvMapPlacement(Vector4(0.5f, 0, 0, 0), Vector4(0, -0.5f, 0, 0),
                               Vector4(0, 0, 1, 0), Vector4(0.5f, 0.5f, 0, 1));

// Copies the leading Vector3 out of the vertex bytes, which may not be aligned for a float read.
bool IsCoordinatePosition(const uint8_t* vertex) {
    Vector3 position;
    memcpy(&position, vertex, sizeof(position));
    return IsCoordinate(position);
}

// A material alpha other than 1, or a resolved texture flagged Translucent, makes the shader
// see-through; an unresolved texture is not looked at.
bool SeeThrough(const modShader& shader) {
    return (shader.m_Material && shader.m_Material->diffuse.a != 1.0f) ||
           (shader.m_Texture && shader.IsResolved() &&
            (shader.m_Texture->m_Flags & gfxTexture::Translucent));
}

// Reads one packet record into a new packet; null when the record is cut short.
gfxPacket* LoadPacket(modItemReader& reader, uint16_t format,
                      modVertexCallback callback, void* context, bool keep, uint8_t& shader) {
    // Record order: count, shader, primitive type, vertex count, vertices, index count, indices.
    uint32_t count = reader.U32();
    Assert(count == 1);
    // Only the low byte of the shader word is kept; CheckShaderIndices later checks it against the
    // table.
    shader = uint8_t(reader.U32());
    uint32_t primType = reader.U32();
    Assert(primType == drawTri);
    uint32_t vertexCount = reader.U32();
    uint32_t size = gfxVertexSize(format);
    // Checked before the vertex buffer is allocated.
    if (!reader.Fits(vertexCount, size)) {
        return nullptr;
    }
    std::vector<uint8_t> vertices(size_t(vertexCount) * size);
    reader.Bytes(vertices.data(), uint32_t(vertices.size()));
    // Vertices without a position have no layout that the callback or the colour swap may
    // read, and a position no arithmetic can use would trap in the callback's: such a packet
    // is read past and refused.
    bool sound = gfxVertexHasPosition(format);
    // Computed for every format but used only when the diffuse bit is set.
    uint32_t diffuse = gfxVertexOffset(format, D3DFVF_DIFFUSE);
    for (uint32_t i = 0; sound && i < vertexCount; ++i) {
        uint8_t* vertex = &vertices[size_t(i) * size];
        sound = IsCoordinatePosition(vertex);
        if (!sound) {
            break;
        }
        if (format & D3DFVF_DIFFUSE) {
            // Stored 0xAABBGGRR, drawn 0xAARRGGBB.
            std::swap(vertex[diffuse], vertex[diffuse + 2]);
        }
        // The callback sees each vertex after its colour swap, and only the vertices before the
        // first one whose position fails.
        if (callback) {
            callback(vertex, format, context);
        }
    }
    uint32_t idxCount = reader.U32();
    // A read failure anywhere in the vertices shows up here, after the index count has been read.
    if (reader.Failed()) {
        return nullptr;
    }
    Assert(idxCount < 65536);
    if (!reader.Fits(idxCount, 2)) {
        return nullptr;
    }
    // At least one element, so data() points at storage even for a packet with no indices.
    std::vector<uint16_t> indices(idxCount ? idxCount : 1);
    std::vector<uint8_t> bytes(size_t(idxCount) * 2);
    reader.Bytes(bytes.data(), uint32_t(bytes.size()));
    // The record is read whole before it is judged, so that the item's end is where the
    // package expects it. An index past the vertices would read outside the packet.
    bool inRange = vertexCount > 0 && vertexCount <= 0xFFFF;
    for (uint32_t i = 0; i < idxCount; ++i) {
        // Indices are stored low byte first.
        indices[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
        // Any index at or past vertexCount clears inRange: with 3 vertices, an index of 3 refuses
        // the packet.
        inRange = inRange && indices[i] < vertexCount;
    }
    if (reader.Failed() || !inRange || !sound) {
        return nullptr;
    }
    // Each three indices make one triangle; the caller owns the packet.
    return new gfxPacket(format, D3DPT_TRIANGLELIST, vertexCount, vertices.data(), idxCount / 3,
                         indices.data(), 0, 0, nullptr, nullptr, keep);
}

}  // namespace

// Packets are deleted only up to m_PacketCount, which Load raises as each record is read; a
// geometry without packets has m_Packets null.
modStatic::~modStatic() {
    for (int i = 0; i < m_PacketCount && m_Packets; ++i) {
        delete m_Packets[i];
    }
    delete[] m_Packets;
    delete[] m_ShaderIndices;
}

modStatic* modStatic::Load(const char* itemName, modVertexCallback callback, void* context,
                           bool keep) {
    // The item is read from the first package of the list, and Load closes it again on every path
    // after the open.
    modPackage* package = modPackage::m_First;
    Assert(package);
    Stream* stream = package->OpenFile(itemName);
    if (!stream) {
        return nullptr;
    }
    modItemReader reader(stream);
    // Held by unique_ptr, so every early failure frees what was built.
    std::unique_ptr<modStatic> model(new modStatic);
    uint32_t word = reader.U32();
    bool ok = true;
    // Bit 0x80 chooses a layout of shader indices only: the packet count in the low seven bits,
    // then the format and the indices; no packets are made, so drawing only sets each shader's
    // state.
    if (word & 0x80) {
        model->m_PacketCount = uint8_t(word & 0x7F);
        model->m_Format = uint16_t(reader.U32());
        // One spare element, so a count of 0 still allocates.
        model->m_ShaderIndices = new uint8_t[model->m_PacketCount + 1]();
        reader.Bytes(model->m_ShaderIndices, model->m_PacketCount);
        ok = !reader.Failed();
    } else {
        // The other layout: packet count, total vertex count, two words read past, format, then
        // the packet records.
        uint8_t count = uint8_t(word & 0xFF);
        uint32_t total = reader.U32();
        reader.U32();
        reader.U32();
        model->m_Format = uint16_t(reader.U32());
        model->m_Flags = keep ? Kept : 0;
        model->m_ShaderIndices = new uint8_t[count + 1]();
        model->m_Packets = new gfxPacket*[count + 1]();
        // The total is checked against what remains before any vertices are reserved.
        ok = !reader.Failed() && reader.Fits(total, gfxVertexSize(model->m_Format));
        if (ok) {
            gfxPacket::ReserveVertices(model->m_Format, total);
        }
        // A refused packet does not stop the reading: the item is consumed whole.
        for (uint8_t i = 0; i < count && !reader.Failed(); ++i) {
            model->m_Packets[i] = LoadPacket(reader, model->m_Format, callback, context,
                                             keep, model->m_ShaderIndices[i]);
            ok = ok && model->m_Packets[i] != nullptr;
            // Raised after each record, so the destructor frees exactly the packets made; a
            // refused packet leaves a null entry.
            model->m_PacketCount = uint8_t(i + 1);
        }
        ok = ok && !reader.Failed();
    }
    Assert(modPackage::m_First);
    // Closed whether or not the reading succeeded.
    modPackage::m_First->CloseFile();
    if (!ok) {
        PrintError("modStatic::Load: damaged geometry '%s'", itemName);
        return nullptr;
    }
    return model.release();
}

namespace {

// Keeps the largest squared distance from the origin in the float the context points to;
// LoadMeasured takes the square root.
void KeepLargest(void* vertex, uint32_t, void* context) {
    float p[3];
    memcpy(p, vertex, sizeof(p));
    float& largest = *static_cast<float*>(context);
    largest = std::max(largest, p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
}

}  // namespace

modStatic* modStatic::LoadMeasured(const char* itemName, float& radius) {
    float largest = 0.0f;
    modStatic* model = Load(itemName, KeepLargest, &largest, false);
    // Vertices passed to the callback before a failure still count, so the radius can be non-zero
    // when null is returned.
    radius = std::sqrt(largest);
    return model;
}

float modStatic::Radius(const char* itemName) {
    float radius = 0.0f;
    // Deleting null is harmless when the item could not be loaded.
    delete LoadMeasured(itemName, radius);
    return radius;
}

void modStatic::DrawPackets(const modShader* shaders, bool blend) const {
    // Flushes pending state first, so the alpha setting read next is the one in force.
    gfxApplyPending();
    bool blending = gfxCurrentState.m_AlphaEnable != 0;
    bool switchedOn = false;
    // Shader indices are used unchecked; CheckShaderIndices must have accepted them against this
    // table.
    for (int i = 0; i < m_PacketCount; ++i) {
        if (shaders) {
            const modShader& shader = shaders[m_ShaderIndices[i]];
            // The material changes only under lighting and only when the shader has one; otherwise
            // the previous material stays.
            if (gfxCurrentState.m_Lighting && shader.m_Material &&
                gfxCurrentState.m_Material != shader.m_Material) {
                gfxCurrentState.m_Material = shader.m_Material;
                gfxStateDirty |= gfxDirtyMaterial;
            }
            const gfxTexture* texture =
                gfxEnableTextures && shader.IsResolved() ? shader.m_Texture : nullptr;
            if (gfxCurrentState.m_Texture[0] != texture) {
                gfxCurrentState.m_Texture[0] = texture;
                gfxStateDirty |= gfxDirtyTextures;
            }
            // Applied for each packet, so each one draws with its own texture and material.
            gfxApplyPending();
            // Blending turns on at the first see-through packet and stays on for the rest;
            // switchedOn records that this call, not the caller, turned it on.
            if (blend && (m_Flags & Translucent) && !blending && SeeThrough(shader)) {
                gfxCurrentState.m_AlphaEnable = 1;
                gfxStateDirty |= gfxDirtyStates;
                gfxApplyPending();
                blending = switchedOn = true;
            }
        }
        // Each entry may chain further packets through m_Next; with no packets only the state
        // changes.
        for (const gfxPacket* packet = m_Packets ? m_Packets[i] : nullptr; packet;
             packet = packet->m_Next) {
            packet->Draw();
        }
    }
    // Only blending that this call turned on is switched off, so a caller's own blending survives.
    if (switchedOn) {
        gfxCurrentState.m_AlphaEnable = 0;
        gfxStateDirty |= gfxDirtyStates;
        gfxApplyPending();
    }
}

void modStatic::Draw(const modShader* shaders) const {
    DrawPackets(shaders, true);
}

void modStatic::DrawNoAlpha(const modShader* shaders) const {
    DrawPackets(shaders, false);
}

void modStatic::DrawFaded(const modShader* shaders, uint8_t alpha) const {
    uint32_t saved = gfxCurrentState.m_TextureFactor;
    // The fade alpha in the top byte over white: alpha 128 gives 0x80FFFFFF.
    gfxCurrentState.m_TextureFactor = uint32_t(alpha) << 24 | 0xFFFFFF;
    gfxStateDirty |= gfxDirtyStates;
    DrawPackets(shaders, true);
    // Restored and marked dirty, to be applied by the next flush.
    gfxCurrentState.m_TextureFactor = saved;
    gfxStateDirty |= gfxDirtyStates;
}

// No state is touched, so the caller sets it, as BeginEnvMap does.
void modStatic::DrawNoState() const {
    for (int i = 0; i < m_PacketCount && m_Packets; ++i) {
        for (const gfxPacket* packet = m_Packets[i]; packet; packet = packet->m_Next) {
            packet->Draw();
        }
    }
}

void modStatic::CheckAlpha(const modShader* shaders) {
    // Cleared first, so a geometry whose shaders are all opaque loses the flag; shaders must not
    // be null.
    m_Flags &= ~Translucent;
    for (int i = 0; i < m_PacketCount; ++i) {
        if (SeeThrough(shaders[m_ShaderIndices[i]])) {
            m_Flags |= Translucent;
        }
    }
}

bool modStatic::CheckShaderIndices(const char* packageName, modShader* const* shaders,
                                   int shadersPerVariant) const {
    // With no table every packet passes.
    for (int i = 0; i < m_PacketCount && shaders; ++i) {
        if (m_ShaderIndices[i] >= shadersPerVariant) {
            PrintError("modStatic: package '%s' is malformed: packet %d uses shader %d, the "
                       "package has %d.",
                       packageName, i, m_ShaderIndices[i], shadersPerVariant);
            return false;
        }
    }
    return true;
}

void modStatic::BeginEnvMap(const gfxTexture* environment) {
    if (gfxCurrentState.m_Texture[0] != environment) {
        gfxCurrentState.m_Texture[0] = environment;
        gfxStateDirty |= gfxDirtyTextures;
    }
    gfxApplyPending();
    // The device reflects the view in camera space, whose z the view flips; the camera's
    // rotation takes the reflection back into the world, so the environment stays put as the
    // camera turns.
    Matrix44 rotation = gfxCamera;
    // Keeps only the camera's rotation: the translation row becomes the origin.
    rotation.d = Vector4(0, 0, 0, 1);
    Matrix44 placement = gfxFlipZ;
    placement.Dot(rotation);
    placement.Dot(EnvMapPlacement);
    // Stage 0 coordinates come from each vertex's camera-space reflection, and two of them go
    // through the matrix.
    gfxSetTexCoordIndex(0, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    gfxSetTextureTransformFlags(0, D3DTTFF_COUNT2, false);
    gfxSetTextureMatrix(0, placement);
}

void modStatic::EndEnvMap() {
    // Stage 0 goes back to the vertices' first coordinate set, untransformed.
    gfxSetTexCoordIndex(0, 0);
    gfxSetTextureTransformFlags(0, D3DTTFF_DISABLE, false);
}

modStatic* modStatic::Clone() const {
    // A deep copy: the indices are copied and each packet is cloned; the caller owns the copy.
    modStatic* copy = new modStatic;
    copy->m_PacketCount = m_PacketCount;
    copy->m_Flags = m_Flags;
    copy->m_Format = m_Format;
    copy->m_ShaderIndices = new uint8_t[m_PacketCount + 1]();
    memcpy(copy->m_ShaderIndices, m_ShaderIndices, m_PacketCount);
    if (m_Packets) {
        // A geometry without packets is copied without them.
        copy->m_Packets = new gfxPacket*[m_PacketCount + 1]();
        for (int i = 0; i < m_PacketCount; ++i) {
            copy->m_Packets[i] = m_Packets[i] ? m_Packets[i]->Clone() : nullptr;
        }
    }
    return copy;
}

uint32_t modStatic::GetVertexCount() const {
    uint32_t count = 0;
    for (int i = 0; i < m_PacketCount && m_Packets; ++i) {
        for (const gfxPacket* packet = m_Packets[i]; packet; packet = packet->m_Next) {
            // Counts every packet of each chain.
            count += packet->m_VertCount;
        }
    }
    return count;
}

uint32_t modStatic::GetTriangleCount() const {
    uint32_t count = 0;
    for (int i = 0; i < m_PacketCount && m_Packets; ++i) {
        for (const gfxPacket* packet = m_Packets[i]; packet; packet = packet->m_Next) {
            // Three indices per triangle, with any remainder dropped.
            count += packet->m_IndexCount / 3;
        }
    }
    return count;
}

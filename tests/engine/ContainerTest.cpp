// The scene graph through the recording back end: hit tests and picking, type search, colour
// and alpha inheritance, bounds, world matrices, drawing order, the object and text nodes,
// attach and detach bookkeeping, and releases that leave no pointer on a freed node.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingRenderer.h"
#include "RendererFixture.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "World.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"
#include "scene/3DContainer.h"

namespace {

const HRESULT kFail = (HRESULT)0x80000001;

using Strings = std::vector<std::string>;

int Entries(const CList& list) {
  int n = 0;
  for (const ListNode* node = list.m_pFirst; node; node = node->pNext) ++n;
  return n;
}

bool Holds(const CList& list, const void* value) {
  for (const ListNode* node = list.m_pFirst; node; node = node->pNext)
    if (node->pValue == value) return true;
  return false;
}

int RefCount(const CRefList& list, const void* value) {
  for (const ListNode* n = list.m_pFirst; n; n = n->pNext)
    if (n->pValue == value) return static_cast<const RefListNode*>(n)->nRefCount;
  return -1;
}

// What a text node handed to its draw callback.
struct TextDraw {
  Vec3 position;
  DWORD color;
  float scale[2];
  WORD flags;
  std::string text;
  void* userData;
};

std::vector<TextDraw>* g_textDraws = nullptr;

HRESULT RecordTextDraw(const Vec3* pPosition, DWORD dwColor, const float* pScale, WORD wFlags,
                       const WCHAR* szText, void* pUserData) {
  g_textDraws->push_back({*pPosition, dwColor, {pScale[0], pScale[1]}, wFlags, Utf8(szText), pUserData});
  return 0;
}

class ContainerTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    g_textDraws = &textDraws;
  }
  void TearDown() override {
    RendererFixture::TearDown();
    g_textDraws = nullptr;
  }

  C3DContainer* Group(DWORD type = 0, bool owner = false) { return renderer->CreateContainer(type, owner); }
  // A group node at (x, y) with hit extents left, top, right, bottom.
  C3DContainer* At(float x, float y, float left = 0, float top = 0, float right = 0, float bottom = 0,
                   DWORD type = 0) {
    C3DContainer* node = Group(type);
    Vec3 p = {x, y, 0};
    node->SetPosition(&p);
    const float rect[4] = {left, top, right, bottom};
    node->SetHitRect(rect);
    return node;
  }
  RecordingObject* Mesh(DWORD groups) {
    auto* mesh = static_cast<RecordingObject*>(renderer->CreateObject(OBJECT_VERTEX_LIT, 0));
    EXPECT_EQ(mesh->Create(groups, 4, 4), 0);
    return mesh;
  }
  C3DContainerObject* ObjectNode(C3DObject* object, int group = -1, C3DTexture* texture = nullptr) {
    C3DContainerObject* node = renderer->CreateContainerObject(0, false);
    node->SetObject(object);
    node->SetGroup(group);
    if (texture) node->SetTexture(texture);
    return node;
  }
  C3DContainerText* TextNode(const char16_t* text) {
    C3DContainerText* node = renderer->CreateContainerText(0, false);
    node->SetDrawCallback(RecordTextDraw);
    node->SetText(text);
    node->SetScale(1, 1);
    return node;
  }

  std::vector<TextDraw> textDraws;
};

// --- hit tests and picking ---

TEST_F(ContainerTest, HitTestIsStrictOnEveryEdge) {
  struct Case {
    float rect[4];
    float point[2];
    bool hit;
  };
  // Node at (100, 50).
  const Case cases[] = {
      {{10, 5, 20, 15}, {100, 50}, true},
      {{10, 5, 20, 15}, {90.5f, 45.5f}, true},
      {{10, 5, 20, 15}, {90, 50}, false},   // left edge
      {{10, 5, 20, 15}, {120, 50}, false},  // right edge
      {{10, 5, 20, 15}, {100, 45}, false},  // top edge
      {{10, 5, 20, 15}, {100, 65}, false},  // bottom edge
      {{10, 5, 20, 15}, {119.9f, 64.9f}, true},
      {{0, 0, 0, 0}, {100, 50}, false},     // no hit area at all
      {{0, 5, 20, 15}, {100, 50}, false},   // zero left extent: the position is the edge
  };
  C3DContainer* node = At(100, 50);
  node->UpdateWorldMatrix();
  for (const Case& c : cases) {
    node->SetHitRect(c.rect);
    EXPECT_EQ(node->HitTest(c.point), c.hit) << c.point[0] << "," << c.point[1];
  }
  node->ClearHitRect();
  float rect[4];
  node->GetHitRect(rect);
  EXPECT_EQ(rect[0] + rect[1] + rect[2] + rect[3], 0.0f);
}

TEST_F(ContainerTest, PickFindsTheLastAttachedVisibleNodeDeepestFirst) {
  C3DContainer* root = At(0, 0);
  C3DContainer* first = At(10, 10, 5, 5, 5, 5);
  C3DContainer* second = At(12, 12, 5, 5, 5, 5);
  C3DContainer* inner = At(0, 0, 1, 1, 1, 1);  // sits on second's position once attached
  C3DContainer* hidden = At(20, 20, 50, 50, 50, 50);
  C3DContainer* underHidden = At(0, 0, 50, 50, 50, 50);
  ASSERT_EQ(root->AttachChild(first, true), 0);
  ASSERT_EQ(root->AttachChild(second, true), 0);
  ASSERT_EQ(second->AttachChild(inner, true), 0);
  ASSERT_EQ(hidden->AttachChild(underHidden, true), 0);
  ASSERT_EQ(root->AttachChild(hidden, false), 0);
  root->UpdateWorldMatrix();

  struct Case {
    float point[2];
    C3DContainer* picked;
  };
  const Case cases[] = {
      {{11, 11}, second},   // both overlap: the one drawn last
      {{12, 12}, inner},    // the sub-tree before the node itself
      {{6, 6}, first},      // only the first
      {{40, 40}, nullptr},  // only the hidden sub-tree covers it
  };
  for (const Case& c : cases) EXPECT_EQ(root->Pick(c.point), c.picked) << c.point[0];

  // The node Pick starts from is tested even when it is itself hidden.
  const float rect[4] = {100, 100, 100, 100};
  root->SetHitRect(rect);
  root->m_bVisible = 0;
  const float far[2] = {-50, -50};
  EXPECT_EQ(root->Pick(far), root);
}

TEST_F(ContainerTest, FindByTypeSearchesEachChildsSubTreeBeforeLaterChildren) {
  C3DContainer* root = Group(1);
  C3DContainer* a = Group(2);
  C3DContainer* deep = Group(7);
  C3DContainer* b = Group(7);
  C3DContainer* hiddenTarget = Group(9);
  root->AttachChild(a, true);
  a->AttachChild(deep, true);
  root->AttachChild(b, true);
  b->AttachChild(hiddenTarget, false);

  struct Case {
    DWORD type;
    C3DContainer* found;
  };
  const Case cases[] = {
      {7, deep},                 // the earlier child's sub-tree wins over the later child
      {0xAB000007, deep},        // the class byte is not part of the type
      {9, hiddenTarget},         // visibility does not matter
      {1, root},                 // the node itself, after every child
      {3, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(root->FindByType(c.type), c.found) << std::hex << c.type;
}

// --- colour and alpha ---

TEST_F(ContainerTest, SetAlphaGivesTheColourOnlyToChildrenStillAtOpaqueWhite) {
  C3DContainer* root = Group();
  C3DContainer* white = Group();
  C3DContainer* green = Group();
  C3DContainer* whiteUnderGreen = Group();
  C3DContainer* hidden = Group();
  root->AttachChild(white, true);
  root->AttachChild(green, true);
  green->AttachChild(whiteUnderGreen, true);
  root->AttachChild(hidden, false);
  green->m_dwColor = 0xFF00FF00;  // its own colour only, not its child's
  root->m_dwColor = 0xFF336699;

  root->SetAlpha(128);
  EXPECT_EQ(root->GetColor(), 0x80336699u);
  EXPECT_EQ(root->GetAlpha(), 128);
  EXPECT_EQ(white->GetColor(), 0x80336699u);  // RGB included
  EXPECT_EQ(green->GetColor(), 0xFF00FF00u);
  // Below a child that kept its own colour, the call still goes down.
  EXPECT_EQ(whiteUnderGreen->GetColor(), 0x80336699u);
  EXPECT_EQ(hidden->GetColor(), 0xFFFFFFFFu);
  // A second fade finds white no longer at the default.
  root->SetAlpha(0x1FF);  // only the low byte counts
  EXPECT_EQ(root->GetColor(), 0xFF336699u);
  EXPECT_EQ(white->GetColor(), 0x80336699u);
}

TEST_F(ContainerTest, SetColorOnlyIfEqualComparesEachNodeOnItsOwn) {
  struct Case {
    DWORD parent, child;
    bool onlyIfEqual;
    DWORD expected;
    DWORD parentAfter, childAfter;
  };
  const Case cases[] = {
      {0xFFFFFFFF, 0xFFFFFFFF, false, 0, 0x11223344, 0x11223344},
      {0xFF000000, 0xFF000000, true, 0xFF000000, 0x11223344, 0x11223344},
      {0xFF000000, 0xFFFFFFFF, true, 0xFFFFFFFF, 0xFF000000, 0x11223344},  // parent differs, child still set
      {0xFF000000, 0xFF0000FF, true, 0xFFFFFFFF, 0xFF000000, 0xFF0000FF},
  };
  for (const Case& c : cases) {
    C3DContainer* parent = Group();
    C3DContainer* child = Group();
    parent->AttachChild(child, true);
    parent->m_dwColor = c.parent;
    child->m_dwColor = c.child;
    parent->SetColor(0x11223344, c.onlyIfEqual, c.expected);
    EXPECT_EQ(parent->GetColor(), c.parentAfter);
    EXPECT_EQ(child->GetColor(), c.childAfter);
    renderer->ReleaseContainer(parent);
  }
  EXPECT_EQ(Entries(renderer->m_listContainer), 0);
}

// --- bounds ---

TEST_F(ContainerTest, ChildrenBoundsStartFromAnInvertedBoxAndMoveOneSidePerAxis) {
  struct Child {
    float x, y;
    bool text;
    bool visible;
  };
  struct Case {
    const char* name;
    float x, y, rect[4];
    std::vector<Child> children;
    float bounds[4];
  };
  const Case cases[] = {
      {"a child below and left", 10, 10, {0, 0, 0, 0}, {{5, 20, false, true}}, {5, 10, 10, 20}},
      {"one child on the node: min moves, max stays inverted",
       0,
       0,
       {10, 0, 10, 0},
       {{0, 0, false, true}},
       {0, 0, -10, 0}},
      {"other classes and hidden children do not count",
       0,
       0,
       {0, 0, 0, 0},
       {{-5, -5, true, true}, {-7, 9, false, false}, {3, 4, false, true}},
       {0, 0, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C3DContainer* node = At(c.x, c.y, c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
    for (const Child& ch : c.children) {
      C3DContainer* child = ch.text ? renderer->CreateContainerText(0, false) : Group();
      Vec3 p = {ch.x - c.x, ch.y - c.y, 0};  // the listed positions are world positions
      child->SetPosition(&p);
      node->AttachChild(child, ch.visible);
    }
    node->UpdateWorldMatrix();
    float out[4];
    node->GetChildrenBounds(out, CONTAINER_CLASS_GROUP);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], c.bounds[i]) << i;
    renderer->ReleaseContainer(node);
  }
}

// --- world matrices ---

TEST_F(ContainerTest, WorldMatricesApplyTheLocalTransformFirst) {
  C3DContainer* root = Group();
  C3DContainer* child = Group();
  C3DContainer* grandChild = Group();
  root->AttachChild(child, true);
  child->AttachChild(grandChild, true);
  Vec3 rootPos = {100, 0, 0}, childPos = {10, 0, 0}, grandPos = {0, 5, 0};
  root->SetPosition(&rootPos);
  root->RotateZ(1.57079633f);  // a quarter turn: the child's x offset becomes a y offset
  child->SetPosition(&childPos);
  grandChild->SetPosition(&grandPos);
  root->UpdateWorldMatrix();

  Vec3 p;
  root->GetPosition(&p);
  EXPECT_FLOAT_EQ(p.x, 100);
  child->GetPosition(&p);
  EXPECT_NEAR(p.x, 100, 1e-4);
  EXPECT_NEAR(p.y, 10, 1e-4);
  grandChild->GetPosition(&p);
  EXPECT_NEAR(p.x, 95, 1e-4);
  EXPECT_NEAR(p.y, 10, 1e-4);
  EXPECT_EQ(grandChild->GetWorldMatrix(), &grandChild->m_matWorld);
  EXPECT_NEAR(grandChild->m_matWorld.m[12], 95, 1e-4);

  // A hidden sub-tree keeps its last world matrices.
  child->SetVisible(false);
  EXPECT_FALSE(grandChild->IsVisible());
  Vec3 moved = {500, 0, 0};
  root->SetPosition(&moved);
  root->UpdateWorldMatrix();
  grandChild->GetPosition(&p);
  EXPECT_NEAR(p.x, 95, 1e-4);
  child->SetVisible(true);
  root->UpdateWorldMatrix();
  grandChild->GetPosition(&p);
  EXPECT_NEAR(p.x, 495, 1e-4);
}

// --- drawing ---

TEST_F(ContainerTest, RenderDrawsVisibleChildrenInAttachOrder) {
  RecordingObject* meshA = Mesh(1);
  RecordingObject* meshB = Mesh(3);
  C3DContainer* root = Group();
  C3DContainerObject* a = ObjectNode(meshA);
  C3DContainerObject* b = ObjectNode(meshB, 2);
  C3DContainerObject* underA = ObjectNode(meshB, 0);
  C3DContainerObject* hidden = ObjectNode(meshA);
  root->AttachChild(a, true);
  a->AttachChild(underA, true);
  root->AttachChild(hidden, false);
  root->AttachChild(b, true);
  // A group does not test its own visibility: the caller tests the root's.
  root->m_bVisible = 0;
  root->UpdateWorldMatrix();
  EXPECT_EQ(root->Render(0), 0);
  EXPECT_EQ(renderer->drawCalls,
            (Strings{"Render " + meshA->tag, "RenderGroup " + meshB->tag + " 0", "RenderGroup " + meshB->tag + " 2"}));
}

TEST_F(ContainerTest, AnObjectNodeDrawsWithItsColourAndMatrixAndLetsTheMeshGo) {
  RecordingObject* mesh = Mesh(2);
  C3DContainer* root = Group();
  C3DContainerObject* node = ObjectNode(mesh);
  root->AttachChild(node, true);
  Vec3 pos = {3, 4, 5};
  node->SetPosition(&pos);
  root->SetAlpha(0x40);
  root->UpdateWorldMatrix();
  root->Render(0);
  EXPECT_FLOAT_EQ(mesh->lastRenderMatrix.m[12], 3);
  EXPECT_FLOAT_EQ(mesh->lastRenderMatrix.m[14], 5);
  EXPECT_EQ(mesh->lastRenderColor, 0x40FFFFFFu);
  // The mesh reads its own matrix again: the node may be freed while the mesh lives on.
  EXPECT_EQ(mesh->m_pMatrix, &mesh->m_matLocal);
  EXPECT_EQ(renderer->ReleaseContainer(root), 0);
  mesh->SetPosition(&pos);
  Vec3 mn, mx;
  mesh->GetBoundingBox(&mn, &mx, true);

  // With a given matrix, every node draws with it and the mesh still gets its matrix back.
  C3DContainer* root2 = Group();
  C3DContainerObject* node2 = ObjectNode(mesh, 1);
  C3DContainerObject* child2 = ObjectNode(mesh, 0);
  root2->AttachChild(node2, true);
  node2->AttachChild(child2, true);
  Matrix given;
  math.MatrixIdentity(&given);
  given.m[13] = 42;
  renderer->drawCalls.clear();
  root2->RenderWithMatrix(&given);
  EXPECT_EQ(renderer->drawCalls,
            (Strings{"RenderGroup " + mesh->tag + " 1", "RenderGroup " + mesh->tag + " 0"}));
  EXPECT_FLOAT_EQ(mesh->lastRenderMatrix.m[13], 42);
  EXPECT_EQ(mesh->m_pMatrix, &mesh->m_matLocal);

  // A node without a mesh draws nothing but still draws its children.
  C3DContainerObject* empty = ObjectNode(nullptr);
  empty->AttachChild(ObjectNode(mesh), true);
  renderer->drawCalls.clear();
  empty->UpdateWorldMatrix();
  empty->Render(0);
  EXPECT_EQ(renderer->drawCalls, (Strings{"Render " + mesh->tag}));
}

TEST_F(ContainerTest, AnObjectNodeTextureIsCountedOnceByTheNodeAndOnceByTheMesh) {
  C3DTexture* texture = renderer->FindOrLoadTextureFromFile(0, 0, u"leaf.png");
  C3DTexture* other = renderer->FindOrLoadTextureFromFile(0, 0, u"bark.png");
  ASSERT_NE(texture, nullptr);
  RecordingObject* mesh = Mesh(3);
  struct Case {
    int group;
    std::vector<int> groupsWithTexture;
  };
  const Case cases[] = {{-1, {0, 1, 2}}, {1, {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    mesh->ReleaseTextures(0);
    C3DContainerObject* node = ObjectNode(mesh, c.group, texture);
    EXPECT_EQ(node->GetTexture(), texture);
    EXPECT_EQ(RefCount(renderer->m_plistTextures, texture), 2);  // ours and the node's
    node->UpdateWorldMatrix();
    node->Render(0);
    for (int g = 0; g < 3; ++g) {
      bool expected = false;
      for (int w : c.groupsWithTexture) expected = expected || w == g;
      EXPECT_EQ(mesh->GetTexture(g, 0), expected ? texture : nullptr) << g;
    }
    // The texture stays on the mesh after the node is gone.
    EXPECT_EQ(renderer->ReleaseContainer(node), 0);
    EXPECT_EQ(RefCount(renderer->m_plistTextures, texture), 1 + (int)c.groupsWithTexture.size());
  }
  mesh->ReleaseTextures(0);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, texture), 1);

  // Replacing hands the old reference back; the same texture again takes nothing.
  C3DContainerObject* node = ObjectNode(mesh, -1, texture);
  node->SetTexture(texture);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, texture), 2);
  node->SetTexture(other);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, texture), 1);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, other), 2);
  node->SetTexture(nullptr);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, other), 1);
  // A texture the renderer does not list is only borrowed.
  RecordingTexture loose(renderer);
  node->SetTexture(&loose);
  EXPECT_EQ(node->GetTexture(), &loose);
  node->SetTexture(nullptr);

  renderer->ReleaseContainer(node);
  renderer->ReleaseTexture(texture);
  renderer->ReleaseTexture(other);
  renderer->ReleaseObject(mesh);
  EXPECT_EQ(renderer->liveTextures, 1);  // only the loose one on the stack
}

TEST_F(ContainerTest, TextNodesPassWorldPositionScaleAndTheirSettings) {
  C3DContainer* root = Group();
  C3DContainerText* text = TextNode(u"Hello");
  int userData = 0;
  text->SetUserData(&userData);
  text->SetFlags(0x12);
  text->SetTag(7);
  root->AttachChild(text, true);
  root->ScaleUniform(2);
  Vec3 pos = {10, 20, 0};
  text->SetPosition(&pos);
  root->SetColor(0xFF102030, false, 0);
  root->UpdateWorldMatrix();
  root->Render(0);
  ASSERT_EQ(textDraws.size(), 1u);
  const TextDraw& d = textDraws[0];
  EXPECT_FLOAT_EQ(d.position.x, 20);  // the parent's scale applies to the offset too
  EXPECT_FLOAT_EQ(d.position.y, 40);
  EXPECT_FLOAT_EQ(d.scale[0], 2);
  EXPECT_FLOAT_EQ(d.scale[1], 2);
  EXPECT_EQ(d.color, 0xFF102030u);
  EXPECT_EQ(d.flags, 0x12);
  EXPECT_EQ(d.text, "Hello");
  EXPECT_EQ(d.userData, &userData);
  EXPECT_EQ(text->GetTag(), 7);

  // With a given matrix: its translation, but the node's own world scale.
  Matrix given;
  math.MatrixIdentity(&given);
  given.m[12] = -3;
  given.m[13] = 9;
  text->SetScale(0.5f, 3);
  root->RenderWithMatrix(&given);
  ASSERT_EQ(textDraws.size(), 2u);
  EXPECT_FLOAT_EQ(textDraws[1].position.x, -3);
  EXPECT_FLOAT_EQ(textDraws[1].position.y, 9);
  EXPECT_FLOAT_EQ(textDraws[1].scale[0], 1);
  EXPECT_FLOAT_EQ(textDraws[1].scale[1], 6);

  // No callback: nothing is drawn, and the children are still walked.
  C3DContainerText* silent = renderer->CreateContainerText(0, false);
  silent->AttachChild(TextNode(u"below"), true);
  silent->UpdateWorldMatrix();
  silent->Render(0);
  ASSERT_EQ(textDraws.size(), 3u);
  EXPECT_EQ(textDraws[2].text, "below");
}

TEST_F(ContainerTest, TextIsOwnedOnlyWhenCopied) {
  C3DContainerText* node = renderer->CreateContainerText(0, false);
  char16_t buffer[] = u"borrowed";
  node->SetTextRef(buffer);
  EXPECT_EQ(node->GetText(), buffer);
  EXPECT_EQ(node->m_bOwnText, 0);
  node->SetText(buffer);
  EXPECT_NE(node->GetText(), buffer);
  buffer[0] = u'X';
  EXPECT_EQ(Utf8(node->GetText()), "borrowed");
  EXPECT_EQ(node->m_bOwnText, 1);
  node->SetText(nullptr);
  EXPECT_EQ(node->GetText(), nullptr);
  node->SetText(u"kept");  // freed by the node's release
  EXPECT_EQ(renderer->ReleaseContainer(node), 0);
}

// --- attaching and detaching ---

TEST_F(ContainerTest, AttachRefusesTheNodeItselfAndEveryAncestor) {
  C3DContainer* top = Group();
  C3DContainer* middle = Group();
  C3DContainer* bottom = Group();
  C3DContainer* side = Group();
  ASSERT_EQ(top->AttachChild(middle, true), 0);
  ASSERT_EQ(middle->AttachChild(bottom, true), 0);
  ASSERT_EQ(side->AttachChild(bottom, true), 0);

  struct Case {
    C3DContainer* parent;
    C3DContainer* child;
  };
  const Case refused[] = {{bottom, bottom}, {bottom, middle}, {bottom, top}, {bottom, side}, {middle, top}};
  for (const Case& c : refused) {
    EXPECT_EQ(c.parent->AttachChild(c.child, true), kFail);
    EXPECT_EQ(Entries(c.parent->m_listChildren), 0 + (c.parent == middle));
  }
  EXPECT_EQ(top->GetAttachCount(), 0);
  EXPECT_EQ(bottom->GetAttachCount(), 2);
  EXPECT_EQ(top->AttachChild(nullptr, true), kFail);
  // A node above the parent in another tree is fine, and so is a second attach to one parent.
  EXPECT_EQ(side->AttachChild(top, true), 0);
  EXPECT_EQ(side->AttachChild(bottom, true), 0);
  EXPECT_EQ(bottom->GetAttachCount(), 3);
  EXPECT_EQ(bottom->AttachChild(side, true), kFail);
}

TEST_F(ContainerTest, AttachAndDetachCarryRootOwnerVisibilityAndCounts) {
  C3DContainer* root = Group(1, true);
  C3DContainer* plain = Group(2);
  C3DContainer* owner = Group(3, true);
  C3DContainer* leaf = Group(4);
  ASSERT_EQ(root->AttachChild(plain, true), 0);
  ASSERT_EQ(plain->AttachChild(owner, false), 0);
  ASSERT_EQ(owner->AttachChild(leaf, true), 0);

  EXPECT_EQ(plain->m_pRoot, root);
  EXPECT_EQ(leaf->m_pRoot, root);
  EXPECT_EQ(plain->m_pOwner, root);
  EXPECT_EQ(owner->m_pOwner, owner);
  EXPECT_EQ(leaf->m_pOwner, owner);  // the nearest owner above
  EXPECT_EQ(root->GetOwnedCount(), 1);
  EXPECT_FALSE(owner->IsVisible());
  EXPECT_TRUE(leaf->IsVisible()) << "attached after its parent was hidden";
  EXPECT_EQ(owner->GetAttachCount(), 1);

  // Detaching a node that is not a child changes nothing.
  EXPECT_EQ(root->DetachChild(leaf), kFail);
  EXPECT_EQ(root->DetachChild(root), kFail);
  EXPECT_EQ(root->DetachChild(nullptr), kFail);
  EXPECT_EQ(leaf->GetAttachCount(), 1);
  EXPECT_EQ(leaf->m_pRoot, root);
  EXPECT_EQ(Entries(owner->m_listChildren), 1);

  EXPECT_EQ(plain->DetachChild(owner), 0);
  EXPECT_EQ(root->GetOwnedCount(), 0);
  EXPECT_EQ(owner->GetAttachCount(), 0);
  EXPECT_EQ(owner->m_pRoot, owner);
  EXPECT_EQ(leaf->m_pRoot, owner);
  EXPECT_EQ(leaf->m_pOwner, owner);

  EXPECT_EQ(root->DetachChild(plain), 0);
  EXPECT_EQ(plain->m_pRoot, plain);
  EXPECT_EQ(plain->m_pOwner, plain);
  // NotifyOwner runs up the chain without effect.
  leaf->NotifyOwner();
}

TEST_F(ContainerTest, DetachFromOneOfTwoParentsKeepsTheOtherTree) {
  C3DContainer* treeA = Group(1, true);
  C3DContainer* treeB = Group(2, true);
  C3DContainer* shared = Group(3);
  C3DContainer* below = Group(4);
  shared->AttachChild(below, true);
  treeA->AttachChild(shared, true);
  treeB->AttachChild(shared, true);
  EXPECT_EQ(below->m_pRoot, treeB);
  EXPECT_EQ(treeB->DetachChild(shared), 0);
  EXPECT_EQ(shared->GetAttachCount(), 1);
  EXPECT_EQ(below->m_pRoot, treeA);
  EXPECT_EQ(below->m_pOwner, treeA);
  EXPECT_EQ(treeA->DetachChild(shared), 0);
  EXPECT_EQ(below->m_pRoot, shared);
  EXPECT_EQ(below->m_pOwner, shared);
}

// --- releases ---

TEST_F(ContainerTest, ADirectReleaseTakesTheNodeOutOfItsParent) {
  C3DContainer* parent = Group(1);
  C3DContainer* first = Group(2);
  C3DContainer* child = Group(3);
  C3DContainer* last = Group(4);
  parent->AttachChild(first, true);
  parent->AttachChild(child, true);
  parent->AttachChild(last, true);
  child->AttachChild(Group(5), true);

  EXPECT_EQ(renderer->ReleaseContainer(child), 0);
  EXPECT_EQ(Entries(parent->m_listChildren), 2);
  EXPECT_FALSE(Holds(parent->m_listChildren, child));
  EXPECT_EQ(Entries(renderer->m_listContainer), 3);
  // Every walk of the parent stays on live nodes.
  parent->UpdateWorldMatrix();
  parent->Render(0);
  parent->SetVisible(true);
  EXPECT_EQ(parent->FindByType(3), nullptr);
  EXPECT_EQ(renderer->ReleaseContainer(parent), 0);
  EXPECT_EQ(Entries(renderer->m_listContainer), 0);
}

TEST_F(ContainerTest, ANodeAttachedTwiceGoesWhenItsLastParentIsReleased) {
  C3DContainer* parentA = Group(1);
  C3DContainer* parentB = Group(2);
  C3DContainer* shared = Group(3);
  parentA->AttachChild(shared, true);
  parentB->AttachChild(shared, true);

  // A direct release drops one attachment; the node stays in both lists.
  EXPECT_EQ(renderer->ReleaseContainer(shared), kFail);
  EXPECT_EQ(shared->GetAttachCount(), 1);
  // Its last attachment goes with parentB, and parentA no longer holds it.
  EXPECT_EQ(renderer->ReleaseContainer(parentB), 0);
  EXPECT_EQ(Entries(renderer->m_listContainer), 1);
  EXPECT_EQ(Entries(parentA->m_listChildren), 0);
  parentA->Render(0);

  // Attached twice to one parent: both entries go with that parent.
  C3DContainer* twice = Group(4);
  parentA->AttachChild(twice, true);
  parentA->AttachChild(twice, true);
  EXPECT_EQ(twice->GetAttachCount(), 2);
  EXPECT_EQ(renderer->ReleaseContainerChildren(parentA), 0);
  EXPECT_EQ(Entries(renderer->m_listContainer), 1);
  EXPECT_EQ(Entries(parentA->m_listChildren), 0);
}

TEST_F(ContainerTest, ReleasingAParentKeepsAChildThatHangsElsewhere) {
  C3DContainer* kept = Group(1, true);
  C3DContainer* gone = Group(2, true);
  C3DContainer* shared = Group(3);
  C3DContainer* below = Group(4);
  shared->AttachChild(below, true);
  kept->AttachChild(shared, true);
  gone->AttachChild(shared, true);
  EXPECT_EQ(shared->m_pRoot, gone);
  EXPECT_EQ(renderer->ReleaseContainer(gone), 0);
  // The shared node stays, with the other tree's root and owner; its own children went with
  // the release that reached it.
  EXPECT_EQ(shared->GetAttachCount(), 1);
  EXPECT_EQ(shared->m_pRoot, kept);
  EXPECT_EQ(shared->m_pOwner, kept);
  EXPECT_EQ(Entries(shared->m_listChildren), 0);
  EXPECT_EQ(Entries(renderer->m_listContainer), 2);
  shared->NotifyOwner();
  EXPECT_EQ(renderer->ReleaseContainer(kept), 0);
  EXPECT_EQ(Entries(renderer->m_listContainer), 0);
}

TEST_F(ContainerTest, UnloadFreesTreesInAnyListOrder) {
  // Children made before their parents: Unload deletes them first.
  C3DContainer* leaf = Group(1);
  C3DContainer* owner = Group(2, true);
  C3DContainer* middle = Group(3);
  C3DContainer* root = Group(4, true);
  C3DContainer* other = Group(5);
  owner->AttachChild(leaf, true);
  middle->AttachChild(owner, true);
  root->AttachChild(middle, true);
  other->AttachChild(leaf, true);
  C3DTexture* texture = renderer->FindOrLoadTextureFromFile(0, 0, u"a.png");
  C3DContainerObject* node = ObjectNode(nullptr, -1, texture);
  root->AttachChild(node, true);
  renderer->ReleaseTexture(texture);
  EXPECT_EQ(renderer->Unload(), 0);
  EXPECT_EQ(renderer->leaksAtUnload[eEngineListContainer], 6);
  EXPECT_EQ(renderer->leaksAtUnload[eEngineListTextures], 1);  // the node never gave it back
  EXPECT_EQ(renderer->liveTextures, 0);
}

}  // namespace

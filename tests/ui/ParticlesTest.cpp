// Particles and the game's effects, with a seeded generator and the recording back end: the
// fade curves, each kind's step, where each is drawn, the effects' counts and the order of
// their random draws, and flights with their final burst.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BuiltinParams.h"
#include "Params.h"
#include "ParamsText.h"
#include "Particules.h"
#include "Random.h"
#include "RecordingObjects.h"
#include "UiFixture.h"

namespace {

// The kinds enabled by default in these tests. Fireworks and texts are left out, so adding either
// must be refused.
const DWORD kGameKinds = PARTICLE_STAR | PARTICLE_PULSE | PARTICLE_MOVING_STAR;

// The table the world gives: sizes 15, 20, 25 and 100 whole, then each size by quarters.
std::vector<ParticleQuad> WorldQuads() {
  // The table has 4 whole quads and 16 quarters, 20 in all. A quarter's index is 4 + 4 * size
  // index + (cell - 1): size 20 is size index 1, so its cell 2 is entry 9.
  std::vector<ParticleQuad> quads;
  const float sizes[4] = {15, 20, 25, 100};
  for (float s : sizes) quads.push_back({s, 0});
  for (float s : sizes)
    for (DWORD cell = 1; cell <= 4; ++cell) quads.push_back({s, cell});
  return quads;
}

// Every draw the effects make, from a generator seeded as the system's was.
class Draws {
 public:
  // Owns separate shared data, so replaying the sequence here takes no numbers away from the
  // particle system under test.
  explicit Draws(DWORD seed) { RandomSeed(&m_si, seed); }
  // Dividing by 2 to the power 32 gives a number from 0 up to but not including 1. That is why
  // (int)(3 * R()) is 0, 1 or 2 and why a maximum count is not quite reached.
  double R() { return RandomNext(&m_si) / 4294967296.0; }

 private:
  SharedInfos m_si{};
};

class ParticlesTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    si->m_dFrameFactor = 1.0;
    // A fixed seed makes the effects repeatable. A test that predicts draws has to start its own
    // generator from the same seed at the same point in the sequence.
    RandomSeed(si, kSeed);
    OpenPacker(PackerWriter().Add("firework.png", "png").Add("star.png", "png").Add("pulse.png", "png"));
    fx.reset(new CParticules(si));
  }
  void TearDown() override {
    // The particle system gives back its mesh and textures while the fixture's renderer still
    // exists.
    fx->Unload();
    fx.reset();
    UiFixture::TearDown();
  }
  void Load(DWORD kinds = kGameKinds) {
    // The kinds must be set before loading, because Load fetches only the textures that the
    // enabled kinds need.
    fx->SetEnabledKinds(kinds);
    const std::vector<ParticleQuad> quads = WorldQuads();
    // Load gets a bare pointer without a count, so the table must hold as many entries as it
    // reads: 20.
    ASSERT_EQ(fx->Load(quads.data()), 0);
  }
  // Copies the list in its order, which for a burst is the order in which its stars were added.
  // The pointers are borrowed: an Update or a RemoveAll may delete what they point to.
  std::vector<CParticle*> Particles() {
    std::vector<CParticle*> out;
    for (ListNode* n = fx->m_listParticles.m_pFirst; n; n = n->pNext) out.push_back(static_cast<CParticle*>(n->pValue));
    return out;
  }
  size_t Count() { return Particles().size(); }
  // The share of its life a particle has used, from 0 to 1; m_fLife counts down from the total.
  static float LifeOf(const CParticle* p) { return (p->m_fTotalLife - p->m_fLife) / p->m_fTotalLife; }
  RecordingObject* Quad() { return static_cast<RecordingObject*>(fx->m_pQuadObject); }
  CParticleMovingStar* MovingStar(const Vec3& at, const Vec3& velocity, float gravity, float life, int fade = 0,
                                  const Matrix* matrix = nullptr) {
    return static_cast<CParticleMovingStar*>(
        fx->AddMovingStar(&at, PARTICLE_TEXTURE_STAR, 1, fade, &velocity, gravity, life, 0xFFFFFFFF, matrix));
  }

  static const DWORD kSeed = 4242;
  std::unique_ptr<CParticules> fx;
};

TEST(ParticleFade, TheFourCurves) {
  struct Case {
    int type;
    float t, alpha;
  };
  // For curve 0, the rows fit a cubic rise: at 0.2 it is (3 * 0.2) cubed = 0.216. The fall starts
  // at 0.66: at 0.8 it is 1 - (3 * 0.14) cubed = 0.925912. At 1.0 the cube of 1.02 is more than 1,
  // so the result would be slightly negative without the clamp.
  const Case cases[] = {
      {0, 0.0f, 0.0f},  {0, 0.2f, 0.216f}, {0, 0.5f, 1.0f},     {0, 0.66f, 1.0f},
      {0, 0.8f, 0.925912f}, {0, 1.0f, 0.0f},  // below 0 at the end: clamped
      {1, 0.1f, 0.125f}, {1, 0.5f, 1.0f},  {1, 0.85f, 0.875f},  {1, 1.0f, 0.0f},
      {2, 0.05f, 0.125f}, {2, 0.3f, 1.0f}, {2, 1.0f, 0.0f},
      {3, 0.25f, 0.125f}, {3, 0.5f, 1.0f}, {3, 0.75f, 0.875f},  {3, 1.0f, 0.0f},
      {4, 0.5f, 0.3f},  {-1, 0.5f, 0.3f},  // no curve: the value stays
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ParticleFade(c.type, c.t, 0.3f), c.alpha, 1e-5f) << "type " << c.type << " at " << c.t;
}

TEST_F(ParticlesTest, TheQuadTableAndTheTexturesOfTheEnabledKinds) {
  Load();
  RecordingObject* quad = Quad();
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad->m_nGroupCount, 20u);
  EXPECT_EQ(quad->m_nVertexCount, 80u);
  // Group 9: size 20, the top-right quarter.
  quad->Lock();
  Vec3 a, d;
  Vec2 ua, ud;
  // Four vertices to a group, so group 9 starts at vertex 36 and ends at 39.
  quad->GetVertexPosition(&a, 36);
  quad->GetVertexPosition(&d, 39);
  quad->GetVertexUV(&ua, 36);
  quad->GetVertexUV(&ud, 39);
  quad->Unlock(false);
  // The quad is centred on the origin, so a particle turns about its own middle and its matrix
  // only needs the particle's position. Cell 2 covers u from 0.5 to 1 and v from 0 to 0.5.
  EXPECT_EQ(a.x, -10.0f);
  EXPECT_EQ(a.y, -10.0f);
  EXPECT_EQ(d.x, 10.0f);
  EXPECT_EQ(d.y, 10.0f);
  EXPECT_EQ(ua.x, 0.5f);
  EXPECT_EQ(ua.y, 0.0f);
  EXPECT_EQ(ud.x, 1.0f);
  EXPECT_EQ(ud.y, 0.5f);
  // The game's kinds need no firework picture.
  EXPECT_EQ(renderer->textureLoads, (std::vector<std::string>{"packer star.png", "packer pulse.png"}));
  EXPECT_EQ(fx->m_pTextures[PARTICLE_TEXTURE_FIREWORK], nullptr);
  ASSERT_NE(fx->m_pTextures[PARTICLE_TEXTURE_STAR], nullptr);
  EXPECT_EQ(fx->m_pTextures[PARTICLE_TEXTURE_STAR]->m_dwTextureFlags, 1u);
  EXPECT_EQ(fx->m_pTextures[PARTICLE_TEXTURE_STAR]->m_dwTextureFlags2, 210u);
}

TEST_F(ParticlesTest, AMissingTextureFailsTheLoadAndLeavesNothing) {
  // Only the star is there. Load must give back the mesh and any texture it already holds when the
  // pulse cannot be found, so both live counts end at zero.
  OpenPacker(PackerWriter().Add("star.png", "png"));
  fx->SetEnabledKinds(kGameKinds);
  const std::vector<ParticleQuad> quads = WorldQuads();
  EXPECT_EQ(fx->Load(quads.data()), (HRESULT)0x80000001);
  EXPECT_EQ(fx->m_pQuadObject, nullptr);
  EXPECT_EQ(renderer->liveObjects, 0);
  EXPECT_EQ(renderer->liveTextures, 0);
}

TEST_F(ParticlesTest, SettingsFromTheGameTextOrTheCodeDefaults) {
  Load();
  EXPECT_EQ(fx->m_byUpMinCount, 30);
  EXPECT_EQ(fx->m_byUpMaxCount, 60);
  EXPECT_EQ(fx->m_fUpMinGravity, 0.5f);
  EXPECT_EQ(fx->m_fUpMaxGravity, 0.8f);
  EXPECT_EQ(fx->m_fUpMinVelocity, 5.0f);
  EXPECT_EQ(fx->m_fUpMaxVelocity, 10.0f);
  EXPECT_EQ(fx->m_byAroundMinCount, 15);
  EXPECT_EQ(fx->m_byAroundMaxCount, 30);
  EXPECT_EQ(fx->m_fAroundMinVelocity, 3.0f);
  EXPECT_EQ(fx->m_fAroundMaxVelocity, 8.0f);
  // Settings are read again by each Load, so new parameters need another Load to take effect. Keys
  // that the text leaves out keep their code defaults.
  UseParams({"[PARTICULES]", "EXPLOSION_UP_MAX_COUNT = 300", "EXPLOSION_AROUND_MIN_VELOCITY = 1.5"});
  Load();
  // The count is stored in a byte: 300 - 256 = 44.
  EXPECT_EQ(fx->m_byUpMaxCount, 44);  // the low 8 bits
  EXPECT_EQ(fx->m_fAroundMinVelocity, 1.5f);
  EXPECT_EQ(fx->m_byUpMinCount, 30);
  // Opening a packer sets the world's parameters: the game text comes after.
  OpenPacker(PackerWriter().Add("textures/particule.4x4.png", "png").Add("textures/pulse.4x4.png", "png"));
  // The packer opened above holds only two names under textures/, so this Load can succeed only if
  // the texture names come from the game text as well.
  CParamsFromAddress game(g_abyGameParams, g_abyGameParamsSize);
  si->m_pGameParams = &game;
  Load();
  EXPECT_EQ(fx->m_fAroundMaxVelocity, 5.0f);
  // The parameters are local to the test; the shared pointer must not outlive them.
  si->m_pGameParams = nullptr;
}

TEST_F(ParticlesTest, DisabledKindsAndUnusableArgumentsMakeNothing) {
  Load();
  const Vec3 at = {10, 10, 0};
  const Vec3 v = {1, 0, 0};
  // These two kinds are not enabled, so they are refused although the arguments are usable.
  EXPECT_EQ(fx->AddFirework(&at, PARTICLE_TEXTURE_STAR, 1, 0, 1.0f, 0xFFFFFFFF, nullptr), nullptr);
  EXPECT_EQ(fx->AddText(&at, u"+10", false, 1, 1, 0, 1.0f, 0xFFFFFFFF), nullptr);
  struct Case {
    const char* what;
    int texture, part;
    float life;
  };
  const Case cases[] = {
      {"part past the groups", PARTICLE_TEXTURE_STAR, 20, 1.0f},
      {"negative part", PARTICLE_TEXTURE_STAR, -1, 1.0f},
      {"no life", PARTICLE_TEXTURE_STAR, 1, 0.0f},
      {"negative life", PARTICLE_TEXTURE_STAR, 1, -2.0f},
      {"life not a number", PARTICLE_TEXTURE_STAR, 1, std::nanf("")},
      {"texture past the slots", 3, 1, 1.0f},
      {"negative texture", -1, 1, 1.0f},
      {"texture not loaded", PARTICLE_TEXTURE_FIREWORK, 1, 1.0f},
  };
  // Valid parts run from 0 to 19 and valid texture slots from 0 to 2. The life that is not a
  // number needs care: comparisons with it are false, so a test for life <= 0 alone would let it
  // through and the particle would not come to an end.
  for (const Case& c : cases) {
    EXPECT_EQ(fx->AddStar(&at, c.texture, c.part, 0, c.life, 0xFFFFFFFF, nullptr), nullptr) << c.what;
    EXPECT_EQ(fx->AddPulse(&at, c.texture, c.part, 0, c.life, true, 0xFFFFFFFF, nullptr), nullptr) << c.what;
    EXPECT_EQ(fx->AddMovingStar(&at, c.texture, c.part, 0, &v, 0, c.life, 0xFFFFFFFF, nullptr), nullptr) << c.what;
  }
  // A life shorter than the first step dies in it.
  EXPECT_EQ(fx->AddStar(&at, PARTICLE_TEXTURE_STAR, 1, 0, 0.01f, 0xFFFFFFFF, nullptr), nullptr);
  // An Add takes the first step of 1/30 s itself. A life of 0.01 s is used up in that step, so the
  // caller gets null and nothing stays in the list.
  EXPECT_EQ(Count(), 0u);
  EXPECT_NE(fx->AddStar(&at, PARTICLE_TEXTURE_STAR, 19, 0, 1.0f, 0xFFFFFFFF, nullptr), nullptr);
  // Changing the kinds after loading blocks new stars even though their texture is loaded, but the
  // star already in the list stays, which is the one counted at the end.
  fx->SetEnabledKinds(PARTICLE_TEXT);
  EXPECT_EQ(fx->AddText(&at, nullptr, false, 1, 1, 0, 1.0f, 0xFFFFFFFF), nullptr);
  EXPECT_EQ(fx->AddText(&at, u"x", false, 1, 1, 0, 0.0f, 0xFFFFFFFF), nullptr);
  EXPECT_EQ(fx->AddStar(&at, PARTICLE_TEXTURE_STAR, 19, 0, 1.0f, 0xFFFFFFFF, nullptr), nullptr);
  EXPECT_EQ(Count(), 1u);
}

TEST_F(ParticlesTest, AStarFadesInHoldsAndFadesOutThenDies) {
  Load();
  const Vec3 at = {0, 0, 0};
  // 30 seconds: one tick is 1/900 of its life.
  auto* star = static_cast<CParticleStar*>(fx->AddStar(&at, PARTICLE_TEXTURE_STAR, 1, 0, 30.0f, 0xFFFFFFFF, nullptr));
  // Later checks go on using this pointer. That works only while the star is alive, since the
  // system deletes it once it has died.
  ASSERT_NE(star, nullptr);
  EXPECT_EQ(star->GetKind(), PARTICLE_STAR);
  EXPECT_LT(star->m_fAlpha, 1e-6f);
  while (LifeOf(star) < 0.5f) fx->Update();
  EXPECT_EQ(star->m_fAlpha, 1.0f);
  // Half a turn per second.
  EXPECT_NEAR(star->m_fRotation - star->m_fBaseAngle, 3.14159265f * (30.0f - star->m_fLife), 1e-3f);
  while (star->m_fLife > 1.0f / 30) fx->Update();
  // The loop above stops with no more than one tick of life left, before an Update could delete
  // the star.
  EXPECT_LT(star->m_fAlpha, 0.01f);
  // Dies when its life passes below 0, not at 0.
  EXPECT_FALSE(star->Step(star->m_fLife));
  // Step returns true when the particle is over. The call above brought the life to exactly 0 and
  // returned false; any further time takes it below.
  EXPECT_TRUE(star->Step(0.001f));
}

TEST_F(ParticlesTest, APulseStartsAgainAndARandomPhaseSetsItsStart) {
  Load();
  const Vec3 at = {0, 0, 0};
  auto* pulse = static_cast<CParticlePulse*>(fx->AddPulse(&at, PARTICLE_TEXTURE_PULSE, 2, 3, 2.0f, false, 0xFFFFFFFF, nullptr));
  ASSERT_NE(pulse, nullptr);
  // Without a phase its life starts at 0: the first step already passes below it.
  EXPECT_EQ(pulse->m_fLife, 2.0f);
  // 2.0 - 0.5 leaves 1.5, and the next step of 2.0 passes below zero. A pulse then returns to its
  // full life and still reports false, so time does not end it as it ends a star.
  EXPECT_FALSE(pulse->Step(0.5f));
  EXPECT_FALSE(pulse->Step(2.0f));
  EXPECT_EQ(pulse->m_fLife, 2.0f);
  EXPECT_EQ(pulse->m_fAlpha, 0.0f);
  Draws draws(kSeed + 1);
  // Seeded again just before the Add, so that the phase is the first number both generators give.
  RandomSeed(si, kSeed + 1);
  auto* phased = static_cast<CParticlePulse*>(fx->AddPulse(&at, PARTICLE_TEXTURE_PULSE, 2, 3, 2.0f, true, 0xFFFFFFFF, nullptr));
  ASSERT_NE(phased, nullptr);
  // The phase is a random share of the life, less the first step of 1/30 s made by the Add. The
  // formula holds as long as that step does not pass below zero, where the pulse would start again
  // at 2.0.
  EXPECT_NEAR(phased->m_fLife, (float)(draws.R() * 2.0) - 1.0f / 30, 1e-5f);
}

TEST_F(ParticlesTest, AMovingStarFallsByItsGravityAndTwinklesNeverOpaqueWhenNegative) {
  Load();
  CParticleMovingStar* star = MovingStar({100, 100, 0}, {2, -6, 0}, 0.8f, 10.0f);
  ASSERT_NE(star, nullptr);
  EXPECT_EQ(star->GetKind(), PARTICLE_STAR);
  // The first step was taken by the Add.
  EXPECT_FLOAT_EQ(star->m_vPosition.x, 102.0f);
  // A step moves the star by its present velocity and only then adds the fall, which is gravity *
  // 0.75 * frame factor = 0.6. So y goes from 100 to 94 with the velocity at -5.4, then to 88.6
  // with -4.8. Adding the fall first would give other positions.
  EXPECT_FLOAT_EQ(star->m_vPosition.y, 94.0f);
  EXPECT_FLOAT_EQ(star->m_vVelocity.y, -6.0f + 0.6f);
  fx->Update();
  EXPECT_FLOAT_EQ(star->m_vPosition.y, 94.0f - 5.4f);
  EXPECT_FLOAT_EQ(star->m_vVelocity.y, -6.0f + 1.2f);
  si->m_dFrameFactor = 2.0;
  fx->Update();
  // With a frame factor of 2 the fall added by one step doubles to 1.2.
  EXPECT_FLOAT_EQ(star->m_vVelocity.y, -6.0f + 1.2f + 1.2f);

  // Near t = 0.1 curve 2 is at 1 and sin(50 t) is negative (until t = 0.1257).
  si->m_dFrameFactor = 1.0;
  // With a life of 1 s the used share equals the elapsed seconds. The sine is negative from about
  // 0.063 to 0.126, and the loop stops soon after 0.09, inside that range.
  CParticleMovingStar* twinkle = MovingStar({0, 0, 0}, {0, 0, 0}, 0, 1.0f, 2);
  ASSERT_NE(twinkle, nullptr);
  while (LifeOf(twinkle) < 0.09f) fx->Update();
  ASSERT_LT(twinkle->m_fAlpha, 0.0f);
  twinkle->Render();
  // The negative alpha is kept in the particle and clamped to zero on drawing. Converting a
  // negative float straight to an unsigned type is undefined in C++.
  EXPECT_EQ(Quad()->lastRenderColor >> 24, 0u);
}

TEST_F(ParticlesTest, ATextRisesByItsScaleAndFadesAlongTheFirstCurve) {
  // No Load is needed here: a text uses neither the quad mesh nor the particle textures.
  fx->SetEnabledKinds(PARTICLE_TEXT);
  const Vec3 at = {200, 300, 0};
  WCHAR original[] = u"+50";
  auto* t = static_cast<CParticleText*>(fx->AddText(&at, original, true, 1.5f, 30.0f, 0x0C, 1.0f, 0xFF123456));
  ASSERT_NE(t, nullptr);
  // The true argument asks for a copy, so the particle stays readable when the caller reuses or
  // frees its buffer; the edit below must not show in it.
  EXPECT_NE(t->m_szText, original);
  original[1] = u'9';
  EXPECT_EQ(Utf8(t->m_szText), "+50");
  while (t->m_fLife > 0.5f) fx->Update();
  const float time = 1.0f - t->m_fLife;
  // The rise is the second scale times the elapsed seconds: halfway through, 30 * 0.5 = 15 units,
  // so y is near 285. The position it was given does not move sideways.
  EXPECT_NEAR(t->m_vDrawPosition.y, 300.0f - 30.0f * time, 1e-4f);
  EXPECT_EQ(t->m_vDrawPosition.x, 200.0f);
  EXPECT_EQ(t->m_nParticleColor, 0xFF123456u);  // held at 1 in the middle of its life
  // About 15 ticks of life are left. The limit of 40 keeps the loop finite should the text fail to
  // die.
  for (int i = 0; i < 40 && !fx->IsIdle(); ++i) fx->Update();
  EXPECT_TRUE(fx->IsIdle());
}

TEST_F(ParticlesTest, WhereEachKindIsDrawn) {
  Load(kGameKinds | PARTICLE_FIREWORK | PARTICLE_TEXT);
  struct Print {
    Vec3 at;
    DWORD colour;
    float sx, sy;
    WORD flags;
    std::string text;
    void* data;
  };
  // The callback is passed as a plain function, so its lambda can capture nothing and has to write
  // to a static list. It is cleared in case the test runs more than once in a process.
  static std::vector<Print> prints;
  prints.clear();
  fx->SetTextCallback([](const Vec3* p, DWORD c, const float* s, WORD f, const WCHAR* t, void* d) -> HRESULT {
    prints.push_back({*p, c, s[0], s[1], f, Utf8(t), d});
    return 0;
  });
  int user = 0;
  // This pointer is handed back with each text, so a callback can find its owner without globals.
  fx->SetTextCallbackData(&user);
  const Matrix scene = {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 100, 50, 0, 1}};
  const Vec3 at = {10, 20, 0};
  auto* star = static_cast<CParticleStar*>(fx->AddStar(&at, PARTICLE_TEXTURE_STAR, 6, 0, 5.0f, 0x80FF8000, nullptr));
  auto* placed = static_cast<CParticleStar*>(fx->AddStar(&at, PARTICLE_TEXTURE_STAR, 7, 0, 5.0f, 0xFFFFFFFF, &scene));
  auto* spark = static_cast<CParticleFirework*>(fx->AddFirework(&at, PARTICLE_TEXTURE_FIREWORK, 0, 0, 5.0f, 0xFFFFFFFF, nullptr));
  fx->AddPulse(&at, PARTICLE_TEXTURE_PULSE, 3, 0, 5.0f, false, 0xFFFFFFFF, nullptr);
  fx->AddText(&at, u"+1", false, 2, 3, 0x0C, 5.0f, 0xFF00FF00);
  ASSERT_TRUE(star && placed && spark);
  // 60 ticks are 2 of the 5 seconds, a share of about 0.4. The fade curve is then at its top, and
  // the firework has grown only part of the way.
  for (int i = 0; i < 60; ++i) fx->Update();

  Quad()->groupRenders.clear();
  fx->Render();
  const auto& renders = Quad()->groupRenders;
  // Four of the five particles are drawn as quads, in the order they were added. The text goes to
  // the callback instead.
  ASSERT_EQ(renders.size(), 4u);
  EXPECT_EQ(renders[0].group, 6);
  EXPECT_EQ(renders[1].group, 7);
  EXPECT_EQ(renders[2].group, 0);
  EXPECT_EQ(renders[3].group, 3);
  // Screen space: at the position, turned by the rotation; the colour keeps its RGB.
  const Matrix& m = renders[0].matrix;
  EXPECT_FLOAT_EQ(m.m[12], 10.0f);
  EXPECT_FLOAT_EQ(m.m[13], 20.0f);
  EXPECT_NEAR(m.m[0], std::cos(star->m_fRotation), 1e-5f);
  EXPECT_NEAR(m.m[1], std::sin(star->m_fRotation), 1e-5f);
  // The fade supplies the whole alpha byte: the 0x80 the star was created with is replaced, not
  // multiplied.
  EXPECT_EQ(renders[0].color, ((DWORD)(star->m_fAlpha * 255.0f) << 24) | 0xFF8000u);
  // In the matrix's space: the position goes through it.
  Vec3 origin = {0, 0, 0}, got;
  math.Vec3TransformCoord(&got, &origin, &renders[1].matrix);
  // The matrix scales by 2 and moves by 100, 50, so 10, 20 becomes 2 * 10 + 100 = 120 and 2 * 20 +
  // 50 = 90.
  EXPECT_FLOAT_EQ(got.x, 120.0f);
  EXPECT_FLOAT_EQ(got.y, 90.0f);
  // The firework grows with its life, drawn at its scale.
  EXPECT_NEAR(spark->m_fScale, 1.0f - std::cos(LifeOf(spark) * 3.14159265f / 2), 1e-5f);
  // Rotation and scale are combined in the matrix, so the length of its first row gives the scale
  // whatever the angle is.
  EXPECT_NEAR(std::hypot(renders[2].matrix.m[0], renders[2].matrix.m[1]), spark->m_fScale, 1e-5f);
  // Each group took its slot's texture.
  EXPECT_EQ(Quad()->GetTexture(6, 0), fx->m_pTextures[PARTICLE_TEXTURE_STAR]);
  EXPECT_EQ(Quad()->GetTexture(3, 0), fx->m_pTextures[PARTICLE_TEXTURE_PULSE]);
  EXPECT_EQ(Quad()->GetTexture(0, 0), fx->m_pTextures[PARTICLE_TEXTURE_FIREWORK]);
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].text, "+1");
  EXPECT_EQ(prints[0].sx, 2.0f);
  EXPECT_EQ(prints[0].sy, 3.0f);
  EXPECT_EQ(prints[0].flags, 0x0C);
  EXPECT_EQ(prints[0].data, &user);
  EXPECT_EQ(prints[0].colour & 0xFFFFFF, 0x00FF00u);

  // Pulses under the head-up display, every other kind over it.
  Quad()->groupRenders.clear();
  prints.clear();
  fx->RenderKinds(PARTICLE_PULSE);
  ASSERT_EQ(renders.size(), 1u);
  EXPECT_EQ(renders[0].group, 3);
  Quad()->groupRenders.clear();
  // As an unsigned value, -5 has every bit set except the one worth 4, which leaves out the
  // pulses. The variable renders is a reference to the recorded list, so it sees the list as
  // cleared and filled again.
  fx->RenderKinds((DWORD)-5);
  EXPECT_EQ(renders.size(), 3u);
  EXPECT_EQ(prints.size(), 1u);
}

TEST_F(ParticlesTest, EffectCountsFromTheDefaults) {
  Load();
  const Vec3 at = {0, 0, 0};
  for (DWORD seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    RandomSeed(si, seed);
    Draws draws(seed);
    fx->RemoveAll();
    fx->ExplosionUp(&at, PARTICLE_TEXTURE_STAR, 1, 0, 2.0f, 0, nullptr);
    const size_t up = Count();
    // The count is the burst's first draw, cut to a whole number. The draw stays below 1, so the
    // range is 30 to 59 and the configured maximum of 60 is not reached.
    EXPECT_EQ(up, (size_t)(30 + draws.R() * 30));
    EXPECT_GE(up, 30u);
    EXPECT_LE(up, 59u);
    fx->RemoveAll();
    fx->ExplosionAround(&at, PARTICLE_TEXTURE_STAR, 1, 0, 2.0f, 0, nullptr);
    EXPECT_GE(Count(), 15u);
    EXPECT_LE(Count(), 29u);
  }
  UseParams({"[PARTICULES]", "EXPLOSION_UP_MIN_COUNT = 0", "EXPLOSION_UP_MAX_COUNT = 0",
             "EXPLOSION_AROUND_MIN_COUNT = 0", "EXPLOSION_AROUND_MAX_COUNT = 0"});
  Load();
  fx->ExplosionUp(&at, PARTICLE_TEXTURE_STAR, 1, 0, 2.0f, 0, nullptr);
  fx->ExplosionAround(&at, PARTICLE_TEXTURE_STAR, 1, 0, 2.0f, 0, nullptr);
  EXPECT_EQ(Count(), 0u);
  // With equal limits the draw has no influence. Both 300s are cut to 44 by the byte they are
  // stored in.
  UseParams({"[PARTICULES]", "EXPLOSION_UP_MIN_COUNT = 300", "EXPLOSION_UP_MAX_COUNT = 300"});
  Load();
  fx->ExplosionUp(&at, PARTICLE_TEXTURE_STAR, 1, 0, 2.0f, 0, nullptr);
  EXPECT_EQ(Count(), 44u);
}

TEST_F(ParticlesTest, TheOrderOfTheBurstsDraws) {
  Load();
  const Vec3 at = {500, 400, 0};
  Draws draws(kSeed);
  fx->ExplosionUp(&at, PARTICLE_TEXTURE_STAR, 2, 1, 3.0f, 0x12345678, nullptr);
  // The count is drawn before any star, so this has to be the first number taken from the replay.
  const size_t n = (size_t)(30 + draws.R() * 30);
  const std::vector<CParticle*> up = Particles();
  ASSERT_EQ(up.size(), n);
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    // Each star takes seven numbers: gravity, x and y direction, speed, group, life and angle. The
    // variables of one declaration are initialised from left to right, so the order written here
    // is the order drawn; moving one shifts every value after it. The y direction lies between
    // -0.5 and -1, so these stars start upwards.
    const double g = 0.5 + draws.R() * (0.8 - 0.5), dx = draws.R() - 0.5, dy = -0.5 - draws.R() / 2;
    const double s = 5.0 + draws.R() * 5.0;
    // Gives group 2, 6 or 10: the same column of the table in one of three rows of four.
    const int group = 2 + 4 * (int)(3 * draws.R());
    // A star lives between half and the whole of the 3 seconds asked for.
    const float life = (float)((0.5 + draws.R() / 2) * 3.0);
    const float angle = (float)(draws.R() * 2 * 3.14159265358979);
    auto* star = static_cast<CParticleMovingStar*>(up[i]);
    EXPECT_FLOAT_EQ(star->m_fGravity, (float)g);
    EXPECT_FLOAT_EQ(star->m_vVelocity.x, (float)(s * dx));
    // The first step added its fall.
    EXPECT_FLOAT_EQ(star->m_vVelocity.y, (float)(s * dy) + (float)g * 0.75f);
    EXPECT_EQ(star->m_nPart, group);
    EXPECT_FLOAT_EQ(star->m_fTotalLife, life);
    EXPECT_FLOAT_EQ(star->m_fBaseAngle, angle);
    EXPECT_EQ(star->m_nParticleColor, 0xFFFFFFFFu);
    EXPECT_EQ(star->m_nFadeType, 1);
  }
  fx->RemoveAll();
  fx->ExplosionAround(&at, PARTICLE_TEXTURE_STAR, 1, 0, 3.0f, 0, nullptr);
  // Neither generator is seeded again, so this count fits only if the first burst took exactly the
  // numbers predicted and RemoveAll took none.
  const size_t m = (size_t)(15 + draws.R() * 15);
  const std::vector<CParticle*> around = Particles();
  ASSERT_EQ(around.size(), m);
  for (size_t i = 0; i < m; ++i) {
    SCOPED_TRACE(i);
    // Here the directions run from -1 to 1 on both axes and there is no gravity draw, so a star
    // takes six numbers. With no gravity the first step leaves the velocity as it was drawn.
    const double dx = 2 * draws.R() - 1, dy = 2 * draws.R() - 1, s = 3.0 + draws.R() * 5.0;
    const int group = 1 + 4 * (int)(3 * draws.R());
    const float life = (float)((0.5 + draws.R() / 2) * 3.0);
    draws.R();  // the star's angle
    auto* star = static_cast<CParticleMovingStar*>(around[i]);
    EXPECT_EQ(star->m_fGravity, 0.0f);
    EXPECT_FLOAT_EQ(star->m_vVelocity.x, (float)(s * dx));
    EXPECT_FLOAT_EQ(star->m_vVelocity.y, (float)(s * dy));
    EXPECT_EQ(star->m_nPart, group);
    EXPECT_FLOAT_EQ(star->m_fTotalLife, life);
  }
}

TEST_F(ParticlesTest, AFlightEndsInABurstAfterFortyTicks) {
  Load();
  struct Case {
    Vec3 start, end;
  };
  const Case cases[] = {{{0, 0, 0}, {1000, 700, 0}}, {{500, 500, 0}, {502, 501, 0}}};
  const Matrix scene = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 30, 40, 0, 1}};
  for (const Case& c : cases) {
    fx->RemoveAll();
    Draws draws(kSeed + 7);
    RandomSeed(si, kSeed + 7);
    ASSERT_EQ(fx->AddParticle(&c.start, &c.end, PARTICLE_TEXTURE_STAR, 1, 0, 1.0f, 0xFF0000FF, &scene), 0);
    // Despite its name, HasNoParticles answers for flights: it is false here, before any star
    // exists, and true below while stars are still listed.
    ASSERT_FALSE(fx->HasNoParticles());
    auto* flight = static_cast<ParticleFlight*>(fx->m_listFlights.m_pFirst->pValue);
    // The flight draws its numbers when it is added: the distance to the next trail star, from 1
    // to 5, then the x swing, the sign of the y swing and its size. The sign needs a draw of its
    // own before the size.
    EXPECT_FLOAT_EQ(flight->m_fNextDistance, (float)(1 + 4 * draws.R()));
    EXPECT_FLOAT_EQ(flight->m_fSwingX, (float)(-150 - 50 * draws.R()));
    const double sign = draws.R() > 0.5 ? 1 : -1;
    EXPECT_FLOAT_EQ(flight->m_fSwingY, (float)(sign * (50 + 50 * draws.R())));
    // The last emitting point starts at the far end, so a long flight is beyond the next distance
    // from it in its very first frame and leaves a star at once.
    EXPECT_EQ(flight->m_vLastEmit.x, c.end.x);
    int ticks = 0;
    while (!fx->HasNoParticles() && ticks < 100) {
      fx->Update();
      ++ticks;
    }
    // Both flights take the same time, whether they cross about 1220 units or about 2: the
    // duration does not depend on the distance.
    EXPECT_EQ(ticks, 40);
    // The trail stars are in the flight's space, the burst in screen space at the end point.
    size_t burst = 0;
    for (CParticle* p : Particles()) {
      auto* star = static_cast<CParticleMovingStar*>(p);
      if (star->m_pMatrix) {
        // The stars keep the caller's pointer, not a copy of the matrix, so the matrix has to live
        // as long as they do.
        EXPECT_EQ(star->m_pMatrix, &scene);
        continue;
      }
      ++burst;
      // Burst stars have made only the step taken when they were added, and without gravity their
      // velocity is unchanged. Taking it off the position gives back the point they came from.
      EXPECT_NEAR(star->m_vPosition.x - star->m_vVelocity.x, c.end.x, 1e-3f);
      EXPECT_NEAR(star->m_vPosition.y - star->m_vVelocity.y, c.end.y, 1e-3f);
      EXPECT_EQ(star->m_nParticleColor, 0xFFFFFFFFu);
    }
    EXPECT_GE(burst, 15u);
    EXPECT_LE(burst, 29u);
    EXPECT_GT(Count(), burst) << "no trail";
    // The stars outlive the flight.
    EXPECT_TRUE(fx->HasNoParticles());
    // IsIdle also waits for the stars, so it is the one to ask before taking the system for
    // finished.
    EXPECT_FALSE(fx->IsIdle());
    for (int i = 0; i < 60 && !fx->IsIdle(); ++i) fx->Update();
    EXPECT_TRUE(fx->IsIdle());
  }
}

TEST_F(ParticlesTest, TheFirstTrailStarComesInTheFirstFrameOfALongFlight) {
  Load();
  const Vec3 start = {0, 0, 0}, end = {800, 0, 0};
  fx->AddParticle(&start, &end, PARTICLE_TEXTURE_STAR, 1, 0, 1.0f, 0, nullptr);
  fx->Update();
  // The next distance is at most 5 and the last emitting point is set to the end, 800 units away.
  EXPECT_EQ(Count(), 1u);
}

TEST_F(ParticlesTest, RemoveAllEndsFlightsWithoutTheirBurst) {
  Load();
  const Vec3 start = {0, 0, 0}, end = {800, 600, 0};
  fx->AddParticle(&start, &end, PARTICLE_TEXTURE_STAR, 1, 0, 1.0f, 0, nullptr);
  fx->AddParticle(&start, &end, PARTICLE_TEXTURE_STAR, 1, 0, 1.0f, 0, nullptr);
  // Half of the 40 ticks, so both flights are still under way and have left trail stars.
  for (int i = 0; i < 20; ++i) fx->Update();
  ASSERT_GT(Count(), 0u);
  fx->RemoveAll();
  EXPECT_TRUE(fx->IsIdle());
  // 40 more ticks are longer than the flights had left. Had one survived RemoveAll, its burst
  // would show in the count.
  for (int i = 0; i < 40; ++i) fx->Update();
  EXPECT_EQ(Count(), 0u);
}

}  // namespace

namespace {

// A caller keeps a particle's handle past its life: it finds the particle only while listed.
TEST_F(ParticlesTest, AHandleFindsItsParticleOnlyWhileItIsListed) {
  Load();
  const Vec3 at = {10, 10, 0};
  CParticle* star = fx->AddStarEffect(&at, PARTICLE_TEXTURE_STAR, 1, 0, 0.5f, 0xFFFFFFFF, nullptr);
  ASSERT_NE(star, nullptr);
  const DWORD handle = fx->HandleOf(star);
  // Zero is kept for no particle: a null pointer gives handle 0, and looking up 0 finds nothing.
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(fx->FindParticle(handle), star);
  EXPECT_EQ(fx->HandleOf(nullptr), 0u);
  EXPECT_EQ(fx->FindParticle(0), nullptr);
  // It dies of age.
  for (int i = 0; i < 60; ++i) fx->Update();
  // 60 ticks are 2 s, past the star's 0.5 s. The star has been deleted, so from here only the
  // handle may be used, not the pointer.
  EXPECT_EQ(fx->FindParticle(handle), nullptr);
  // A new particle, even at the old one's address, has a handle of its own.
  CParticle* next = fx->AddStarEffect(&at, PARTICLE_TEXTURE_STAR, 1, 0, 1.0f, 0xFFFFFFFF, nullptr);
  ASSERT_NE(next, nullptr);
  // The memory of the dead star may be used again for the new one. The handle therefore cannot be
  // derived from the address alone, or an old handle would find a stranger.
  EXPECT_NE(fx->HandleOf(next), handle);
  EXPECT_EQ(fx->FindParticle(handle), nullptr);
  const DWORD nextHandle = fx->HandleOf(next);
  fx->RemoveAll();
  // RemoveAll must end handles just as age does.
  EXPECT_EQ(fx->FindParticle(nextHandle), nullptr);
}

}  // namespace

// The matrix stack: which side each operation multiplies on, push and pop, refusals and counting.
#include <gtest/gtest.h>

#include <functional>

#include "platform/system/live_objects.h"
#include "zentu/d3dx_math.h"

namespace {

// Differs from the stack's interface identifier, so querying it must give E_NOINTERFACE.
constexpr GUID IID_ID3DXMatrixStackNot = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

// Each test gets a fresh stack, and TearDown expects the final Release to reach 0, so a test must
// leave exactly the one reference it began with.
class MatrixStackTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(D3DXCreateMatrixStack(0, &stack), D3D_OK); }
  void TearDown() override {
    if (stack) {
      EXPECT_EQ(stack->Release(), 0u);
    }
  }
  ID3DXMatrixStack* stack = nullptr;
};

// Compares by row and column with an absolute tolerance of 1e-5 for rotation rounding.
void ExpectMatrixNear(const D3DXMATRIX& got, const D3DXMATRIX& want, const char* name) {
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(got(i / 4, i % 4), want(i / 4, i % 4), 1e-5f) << name << " entry " << i;
}

TEST_F(MatrixStackTest, OperationsMultiplyOnTheirSide) {
  D3DXMATRIX base, op;
  D3DXMatrixRotationYawPitchRoll(&base, 0.3f, -0.2f, 0.9f);
  // Giving base a translation as well as a rotation makes the order of multiplication show in the
  // results.
  base._41 = 5;
  const D3DXVECTOR3 axis(1, 2, -1);
  struct Case {
    const char* name;
    std::function<HRESULT()> run;
    D3DXMATRIX op;
    bool local;
  };
  const D3DXMATRIX loaded(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1);
  // Each expected matrix is built into op and copied into its case by value, so reusing op across
  // cases is harmless.
  const Case cases[] = {
      {"MultMatrix", [&] { return stack->MultMatrix(&loaded); }, loaded, false},
      {"MultMatrixLocal", [&] { return stack->MultMatrixLocal(&loaded); }, loaded, true},
      {"RotateAxis", [&] { return stack->RotateAxis(&axis, 0.7f); },
       *D3DXMatrixRotationAxis(&op, &axis, 0.7f), false},
      {"RotateAxisLocal", [&] { return stack->RotateAxisLocal(&axis, 0.7f); },
       *D3DXMatrixRotationAxis(&op, &axis, 0.7f), true},
      {"RotateYawPitchRoll", [&] { return stack->RotateYawPitchRoll(1, 2, 3); },
       *D3DXMatrixRotationYawPitchRoll(&op, 1, 2, 3), false},
      {"RotateYawPitchRollLocal", [&] { return stack->RotateYawPitchRollLocal(1, 2, 3); },
       *D3DXMatrixRotationYawPitchRoll(&op, 1, 2, 3), true},
      {"Scale", [&] { return stack->Scale(2, 3, 4); }, *D3DXMatrixScaling(&op, 2, 3, 4), false},
      {"ScaleLocal", [&] { return stack->ScaleLocal(2, 3, 4); }, *D3DXMatrixScaling(&op, 2, 3, 4), true},
      {"Translate", [&] { return stack->Translate(-1, 2, 7); }, *D3DXMatrixTranslation(&op, -1, 2, 7), false},
      {"TranslateLocal", [&] { return stack->TranslateLocal(-1, 2, 7); },
       *D3DXMatrixTranslation(&op, -1, 2, 7), true},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(stack->LoadMatrix(&base), D3D_OK);
    ASSERT_EQ(c.run(), D3D_OK) << c.name;
    // Plain operations multiply the top on the right, top * op; the Local forms on the left, op *
    // top.
    const D3DXMATRIX want = c.local ? c.op * base : base * c.op;
    ExpectMatrixNear(*stack->GetTop(), want, c.name);
  }
}

TEST_F(MatrixStackTest, PushCopiesTheTopAndPopRestoresIt) {
  EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));
  EXPECT_EQ(stack->Pop(), D3DERR_INVALIDCALL);  // the last entry stays
  EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));

  ASSERT_EQ(stack->Translate(1, 2, 3), D3D_OK);
  const D3DXMATRIX parent = *stack->GetTop();
  // Each iteration pushes a copy, changes only that copy, pops it to show parent is untouched,
  // then pushes again, leaving the stack 100 entries deeper, each equal to parent.
  for (int depth = 0; depth < 100; ++depth) {
    ASSERT_EQ(stack->Push(), D3D_OK);
    EXPECT_EQ(*stack->GetTop(), parent);
    ASSERT_EQ(stack->ScaleLocal(2, 2, 2), D3D_OK);
    ASSERT_EQ(stack->Pop(), D3D_OK);
    EXPECT_EQ(*stack->GetTop(), parent);
    ASSERT_EQ(stack->Push(), D3D_OK);
  }
  // Popping all 100 returns to the original entry, which Pop then refuses to remove.
  for (int depth = 0; depth < 100; ++depth) ASSERT_EQ(stack->Pop(), D3D_OK);
  EXPECT_EQ(*stack->GetTop(), parent);
  EXPECT_EQ(stack->Pop(), D3DERR_INVALIDCALL);
  ASSERT_EQ(stack->LoadIdentity(), D3D_OK);
  EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));
}

TEST_F(MatrixStackTest, RefusesNullArgumentsAndCountsReferences) {
  EXPECT_EQ(stack->LoadMatrix(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(stack->MultMatrix(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(stack->MultMatrixLocal(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(stack->RotateAxis(nullptr, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(stack->RotateAxisLocal(nullptr, 1), D3DERR_INVALIDCALL);
  // Every refused call left the top untouched, still the identity.
  EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));
  EXPECT_EQ(D3DXCreateMatrixStack(0, nullptr), D3DERR_INVALIDCALL);

  void* other = nullptr;
  // A successful query returns the same pointer with one more reference; the failed one writes
  // null to its output.
  ASSERT_EQ(stack->QueryInterface(IID_ID3DXMatrixStack, &other), S_OK);
  EXPECT_EQ(other, stack);
  EXPECT_EQ(stack->QueryInterface(IID_IUnknown, &other), S_OK);
  EXPECT_EQ(stack->QueryInterface(IID_ID3DXMatrixStackNot, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // The two successful queries raised the count from 1 to 3, so AddRef gives 4 and three Releases
  // return to 1, the reference TearDown drops.
  EXPECT_EQ(stack->AddRef(), 4u);
  EXPECT_EQ(stack->Release(), 3u);
  EXPECT_EQ(stack->Release(), 2u);
  EXPECT_EQ(stack->Release(), 1u);
}

}  // namespace

// Every reference-counted class reports to the one live-object registry the leak check after each
// test reads; the matrix stack stands for the library's classes here.
TEST(LiveObjects, TheRegistryNamesWhatIsStillAlive) {
  // Taken as a baseline, since other live objects may already exist.
  const std::size_t before = zentu::LiveObjectTotal();
  ID3DXMatrixStack* stack = nullptr;
  ASSERT_EQ(D3DXCreateMatrixStack(0, &stack), D3D_OK);
  EXPECT_EQ(zentu::LiveObjectTotal(), before + 1);
  // The report lists each live class by name with its count.
  EXPECT_NE(zentu::LiveObjectReport().find("ID3DXMatrixStack: 1"), std::string::npos)
      << zentu::LiveObjectReport();
  stack->Release();
  EXPECT_EQ(zentu::LiveObjectTotal(), before);
  // Once the last one is released, the class drops out of the report entirely.
  EXPECT_EQ(zentu::LiveObjectReport().find("ID3DXMatrixStack"), std::string::npos);
}

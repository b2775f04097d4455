// CPluginFactory: reference counting, interface answers, class records and createInstance.
#include "public.sdk/source/main/pluginfactory.h"

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Steinberg;

namespace {

/** A class the factory creates; counts the live instances. */
class Thing : public FObject, public IPluginBase
{
public:
	// Counting in the constructor and destructor lets tests check through alive that every
	// instance the factory made is destroyed again.
	explicit Thing (void* context) : context (context) { ++alive; }
	~Thing () override { --alive; }

	// Hands the new object out as its IPluginBase base, carrying the single reference a new
	// FObject starts with.
	static FUnknown* create (void* context) { return static_cast<IPluginBase*> (new Thing (context)); }
	static FUnknown* createNothing (void*) { return nullptr; }

	tresult PLUGIN_API initialize (FUnknown*) SMTG_OVERRIDE { return kResultOk; }
	tresult PLUGIN_API terminate () SMTG_OVERRIDE { return kResultOk; }

	// IPluginBase is answered here; any other interface ID is passed on to FObject, which also
	// does the reference counting.
	OBJ_METHODS (Thing, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (IPluginBase)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

	static int alive;
	// The context pointer create received, which is the one given at registration.
	void* context;
};
int Thing::alive = 0;

// Each ID differs from kThingA in one word; kMissing is not registered in SetUp, so tests use it
// both as an unknown class and as a fresh ID.
const FUID kThingA (0x11111111, 0x22222222, 0x33333333, 0x44444444);
const FUID kThingB (0x11111111, 0x22222222, 0x33333333, 0x55555555);
const FUID kMissing (0x99999999, 0x22222222, 0x33333333, 0x44444444);

PFactoryInfo factoryInfo ()
{
	return PFactoryInfo ("Quorvanta", "https://quorvanta.invalid", "mailto:", PFactoryInfo::kUnicode);
}

// Every record gets many-instance cardinality, class flags 1, subcategories Instrument|Synth and
// an empty vendor, values the record tests check.
PClassInfo2 classInfo (const FUID& cid, const char* name, const char* category = "Audio Module Class")
{
	return PClassInfo2 (cid.toTUID (), PClassInfo::kManyInstances, category, name, 1,
	                    "Instrument|Synth", "", "1.0.2.0", "VST 3.7.12");
}

/** The count after one more reference and its release. */
uint32 refCount (FUnknown* object)
{
	// The addRef lifts the count and release brings it back, so the result is the current count
	// and nothing changes.
	object->addRef ();
	return object->release ();
}

struct FactoryTest : ::testing::Test
{
	// A new CPluginFactory starts with one reference; Thing A is registered with contextA as its
	// create context and Thing B with none.
	void SetUp () override
	{
		Thing::alive = 0;
		factory = new CPluginFactory (factoryInfo ());
		record0 = classInfo (kThingA, "Thing A");
		record1 = classInfo (kThingB, "Thing B", "Component Controller Class");
		ASSERT_TRUE (factory->registerClass (&record0, Thing::create, &contextA));
		ASSERT_TRUE (factory->registerClass (&record1, Thing::create));
	}
	// Each test must leave one reference so this release destroys the factory; tests that destroy
	// it themselves set factory to null.
	void TearDown () override
	{
		if (factory)
		{
			EXPECT_EQ (factory->release (), 0u);
		}
		EXPECT_EQ (Thing::alive, 0);
	}

	CPluginFactory* factory {nullptr};
	PClassInfo2 record0;
	PClassInfo2 record1;
	int contextA {0};
};

} // namespace

TEST_F (FactoryTest, StartsWithOneReferenceAndTheLastReleaseDestroysIt)
{
	EXPECT_EQ (refCount (factory), 1u);
	EXPECT_EQ (factory->addRef (), 2u);
	EXPECT_EQ (factory->release (), 1u);

	// Made the current factory so its destruction can be seen to reset gPluginFactory.
	gPluginFactory = factory;
	EXPECT_EQ (factory->release (), 0u);
	factory = nullptr;
	EXPECT_EQ (gPluginFactory, nullptr) << "the current factory's destructor clears the pointer";

	auto* current = new CPluginFactory (factoryInfo ());
	auto* other = new CPluginFactory (factoryInfo ());
	gPluginFactory = current;
	// Destroying a factory other than the current one must leave gPluginFactory pointing at the
	// current one.
	other->release ();
	EXPECT_EQ (gPluginFactory, current) << "another factory's destructor leaves it alone";
	current->release ();
	EXPECT_EQ (gPluginFactory, nullptr);
}

TEST_F (FactoryTest, AnswersTheFactoryInterfacesOnly)
{
	const TUID* answered[] = {&FUnknown::iid.toTUID (), &IPluginFactory::iid.toTUID (),
	                          &IPluginFactory2::iid.toTUID (), &IPluginFactory3::iid.toTUID ()};
	for (auto* iid : answered)
	{
		void* obj = nullptr;
		ASSERT_EQ (factory->queryInterface (*iid, &obj), kResultOk);
		ASSERT_NE (obj, nullptr);
		// The query added a reference: the count is 2 until the answered pointer is released, back
		// to 1.
		EXPECT_EQ (refCount (factory), 2u);
		EXPECT_EQ (static_cast<FUnknown*> (obj)->release (), 1u);
	}
	// Non-null start, so the check proves a refused query writes nullptr.
	void* obj = &obj;
	EXPECT_EQ (factory->queryInterface (Vst::IComponent::iid.toTUID (), &obj), kNoInterface);
	EXPECT_EQ (obj, nullptr);
	EXPECT_EQ (refCount (factory), 1u);
}

TEST_F (FactoryTest, CreateInstanceHandsOutTheOnlyReference)
{
	void* obj = nullptr;
	ASSERT_EQ (factory->createInstance (kThingA.toTUID (), IPluginBase::iid.toTUID (), &obj), kResultOk);
	auto* base = static_cast<IPluginBase*> (obj);
	EXPECT_EQ (Thing::alive, 1);
	// contextA was given to registerClass for Thing A, and create passed it on to the constructor.
	EXPECT_EQ (static_cast<Thing*> (base)->context, &contextA) << "the registered context is passed";
	EXPECT_EQ (base->release (), 0u);
	EXPECT_EQ (Thing::alive, 0);

	ASSERT_EQ (factory->createInstance (kThingB.toTUID (), IPluginBase::iid.toTUID (), &obj), kResultOk);
	base = static_cast<IPluginBase*> (obj);
	EXPECT_EQ (static_cast<Thing*> (base)->context, nullptr);
	EXPECT_EQ (base->release (), 0u);

	// FUnknown is answered through FObject, and again the caller holds the only reference.
	ASSERT_EQ (factory->createInstance (kThingB.toTUID (), FUnknown::iid.toTUID (), &obj), kResultOk);
	EXPECT_EQ (Thing::alive, 1);
	EXPECT_EQ (static_cast<FUnknown*> (obj)->release (), 0u);
	EXPECT_EQ (Thing::alive, 0);
}

TEST_F (FactoryTest, CreateInstanceRefusesWithoutLeaving)
{
	struct Case
	{
		const char* what;
		FIDString cid;
		FIDString iid;
		tresult expected;
	};
	const Case cases[] = {
	    {"an interface the class does not answer", kThingA.toTUID (),
	     Vst::IAudioProcessor::iid.toTUID (), kNoInterface},
	    {"an unknown class", kMissing.toTUID (), IPluginBase::iid.toTUID (), kNoInterface},
	    {"a null class ID", nullptr, IPluginBase::iid.toTUID (), kInvalidArgument},
	    {"a null interface ID", kThingA.toTUID (), nullptr, kInvalidArgument},
	};
	for (const auto& c : cases)
	{
		// Set to its own address so each refusal is seen to write nullptr; alive staying 0 shows
		// no instance outlives a refused request.
		void* obj = &obj;
		EXPECT_EQ (factory->createInstance (c.cid, c.iid, &obj), c.expected) << c.what;
		EXPECT_EQ (obj, nullptr) << c.what;
		EXPECT_EQ (Thing::alive, 0) << c.what;
	}
	EXPECT_EQ (factory->createInstance (kThingA.toTUID (), IPluginBase::iid.toTUID (), nullptr),
	           kInvalidArgument);

	static PClassInfo2 broken = classInfo (kMissing, "Broken");
	// The class is known but its create function returns null, so createInstance must fail and
	// still clear obj.
	ASSERT_TRUE (factory->registerClass (&broken, Thing::createNothing));
	void* obj = &obj;
	EXPECT_NE (factory->createInstance (kMissing.toTUID (), IPluginBase::iid.toTUID (), &obj), kResultOk);
	EXPECT_EQ (obj, nullptr);
}

TEST_F (FactoryTest, ClassRecordsInRegistrationOrder)
{
	ASSERT_EQ (factory->countClasses (), 2);

	PClassInfo info;
	// Index 1 is Thing B, the second registered, so indexes follow registration order.
	ASSERT_EQ (factory->getClassInfo (1, &info), kResultOk);
	EXPECT_EQ (FUID::fromTUID (info.cid), kThingB);
	EXPECT_STREQ (info.category, "Component Controller Class");
	EXPECT_STREQ (info.name, "Thing B");

	PClassInfo2 info2;
	ASSERT_EQ (factory->getClassInfo2 (0, &info2), kResultOk);
	// Byte for byte equal: getClassInfo2 returns a registered PClassInfo2 unchanged.
	EXPECT_EQ (std::memcmp (&info2, &record0, sizeof info2), 0) << "the record as registered";

	// The PClassInfoW view converts the narrow strings to UTF-16 and copies the numeric fields;
	// the empty vendor stays empty.
	PClassInfoW w;
	ASSERT_EQ (factory->getClassInfoUnicode (0, &w), kResultOk);
	EXPECT_EQ (FUID::fromTUID (w.cid), kThingA);
	EXPECT_EQ (w.cardinality, PClassInfo::kManyInstances);
	EXPECT_STREQ (w.category, "Audio Module Class");
	EXPECT_STREQ (w.subCategories, "Instrument|Synth");
	EXPECT_EQ (w.classFlags, 1u);
	const char16 name[] = {'T', 'h', 'i', 'n', 'g', ' ', 'A', 0};
	const char16 sdk[] = {'V', 'S', 'T', ' ', '3', '.', '7', '.', '1', '2', 0};
	EXPECT_EQ (std::memcmp (w.name, name, sizeof name), 0);
	EXPECT_EQ (std::memcmp (w.sdkVersion, sdk, sizeof sdk), 0);
	EXPECT_EQ (w.vendor[0], 0);

	// -1 and the count 2 both lie outside the valid range 0 to 1.
	for (int32 index : {-1, 2})
	{
		EXPECT_EQ (factory->getClassInfo (index, &info), kInvalidArgument);
		EXPECT_EQ (factory->getClassInfo2 (index, &info2), kInvalidArgument);
		EXPECT_EQ (factory->getClassInfoUnicode (index, &w), kInvalidArgument);
	}
	EXPECT_EQ (factory->getClassInfo (0, nullptr), kInvalidArgument);
	EXPECT_EQ (factory->getClassInfo2 (0, nullptr), kInvalidArgument);
	EXPECT_EQ (factory->getClassInfoUnicode (0, nullptr), kInvalidArgument);

	PFactoryInfo fi;
	ASSERT_EQ (factory->getFactoryInfo (&fi), kResultOk);
	EXPECT_STREQ (fi.email, "mailto:");
	EXPECT_EQ (fi.flags, PFactoryInfo::kUnicode);
	EXPECT_EQ (factory->getFactoryInfo (nullptr), kInvalidArgument);
}

TEST_F (FactoryTest, RefusesDuplicateAndIncompleteRegistrations)
{
	PClassInfo2 again = classInfo (kThingA, "Thing A again");
	EXPECT_FALSE (factory->registerClass (&again, Thing::create));
	PClassInfo2 fresh = classInfo (kMissing, "Fresh");
	EXPECT_FALSE (factory->registerClass (&fresh, nullptr));
	// The cast picks the PClassInfo2 overload, since a bare nullptr would match each registerClass
	// overload.
	EXPECT_FALSE (factory->registerClass (static_cast<const PClassInfo2*> (nullptr), Thing::create));
	EXPECT_EQ (factory->countClasses (), 2);
	EXPECT_TRUE (factory->isClassRegistered (kThingB));
	EXPECT_FALSE (factory->isClassRegistered (kMissing));
}

TEST_F (FactoryTest, ConvertsBetweenUtf8AndUtf16Records)
{
	// "Tessel Ä 𝄞" in UTF-8: a two-byte and a four-byte character (a surrogate pair in UTF-16).
	const char* utf8Name = "Tessel \xC3\x84 \xF0\x9D\x84\x9E";
	const char16 utf16Name[] = {'T', 'e', 's', 's', 'e', 'l', ' ', 0x00C4, ' ', 0xD834, 0xDD1E, 0};

	static PClassInfo2 narrow = classInfo (kMissing, utf8Name);
	ASSERT_TRUE (factory->registerClass (&narrow, Thing::create));
	PClassInfoW w;
	ASSERT_EQ (factory->getClassInfoUnicode (2, &w), kResultOk);
	EXPECT_EQ (std::memcmp (w.name, utf16Name, sizeof utf16Name), 0);

	const FUID wideCid (0x77777777, 0, 0, 1);
	// A UTF-16 record with null vendor, version and SDK version, registered fourth; read as
	// PClassInfo2 its name converts back to the same UTF-8 bytes.
	static PClassInfoW wide (wideCid.toTUID (), 1, "Audio Module Class", utf16Name, 0, "Fx",
	                         nullptr, nullptr, nullptr);
	ASSERT_TRUE (factory->registerClass (&wide, Thing::create));
	PClassInfo2 info2;
	ASSERT_EQ (factory->getClassInfo2 (3, &info2), kResultOk);
	EXPECT_STREQ (info2.name, utf8Name);
	EXPECT_STREQ (info2.subCategories, "Fx");
	EXPECT_EQ (info2.cardinality, 1);
}

TEST_F (FactoryTest, ConversionOfAFullFieldStaysInsideIt)
{
	// A name that fills its 64 bytes with no terminator: the UTF-16 copy is cut to 63 units and
	// terminated, and the fields after it keep their values.
	PClassInfo2 full = classInfo (kMissing, "");
	// Every byte of name is 'x', leaving no terminator inside the field.
	std::memset (full.name, 'x', sizeof full.name);
	// A recognisable pattern in the field after name, which a conversion writing past name would
	// change.
	full.classFlags = 0xA5A5A5A5;
	static PClassInfo2 stored = full;
	ASSERT_TRUE (factory->registerClass (&stored, Thing::create));
	PClassInfoW w;
	ASSERT_EQ (factory->getClassInfoUnicode (2, &w), kResultOk);
	// Units 0 to 62 carry the 63 copied bytes and unit 63 holds the terminator.
	EXPECT_EQ (w.name[62], 'x');
	EXPECT_EQ (w.name[63], 0);
	EXPECT_EQ (w.classFlags, 0xA5A5A5A5u);
	EXPECT_STREQ (w.subCategories, "Instrument|Synth");
}

TEST_F (FactoryTest, HoldsTheHostContextUntilReplacedOrDestroyed)
{
	auto* first = new Thing (nullptr);
	auto* second = new Thing (nullptr);
	// setHostContext takes its own reference, raising first to 2.
	ASSERT_EQ (factory->setHostContext (first->unknownCast ()), kResultOk);
	EXPECT_EQ (refCount (first->unknownCast ()), 2u);
	// Replacing the context releases the old one, returning first to 1.
	ASSERT_EQ (factory->setHostContext (second->unknownCast ()), kResultOk);
	EXPECT_EQ (refCount (first->unknownCast ()), 1u);
	EXPECT_EQ (factory->getHostContext (), second->unknownCast ());
	first->release ();
	// Destroying the factory releases the context it still holds, leaving second at 1; factory is
	// nulled so TearDown skips it.
	factory->release ();
	factory = nullptr;
	EXPECT_EQ (refCount (second->unknownCast ()), 1u);
	second->release ();
}

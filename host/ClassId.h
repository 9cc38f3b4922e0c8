/*
 * Defines the values by which classes and interfaces are told apart. SClass_ID is a plain integer,
 * used together with a Class_ID to look up a class. Class_ID and Interface_ID have the same shape
 * but are separate types, so the compiler rejects comparing one with the other.
 */
#pragma once
// Identities of classes and interfaces: two 32-bit words each, and super-class ids.
#include <cstdint>
#include <functional>

using SClass_ID = uint32_t;

constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x10;
constexpr SClass_ID SCENE_IMPORT_CLASS_ID = 0xA10;
constexpr SClass_ID BASENODE_CLASS_ID = 0x1;
constexpr SClass_ID OSM_CLASS_ID = 0x810;  // object-space modifiers
constexpr SClass_ID WSM_CLASS_ID = 0x820;  // world-space modifiers
constexpr SClass_ID GEN_DERIVOB_CLASS_ID = 0x3;
constexpr SClass_ID MATERIAL_CLASS_ID = 0xC00;
constexpr SClass_ID TEXMAP_CLASS_ID = 0xC10;
constexpr SClass_ID PARAMETER_BLOCK2_CLASS_ID = 0x82;
constexpr SClass_ID REF_TARGET_CLASS_ID = 0x900;

class Class_ID {
public:
    constexpr Class_ID() = default;
    constexpr Class_ID(uint32_t a, uint32_t b) : a_(a), b_(b) {}
    constexpr uint32_t PartA() const { return a_; }
    constexpr uint32_t PartB() const { return b_; }
    constexpr bool operator==(const Class_ID&) const = default;
    // Compares the first word, then the second: (1, 9) sorts before (2, 0).
    constexpr auto operator<=>(const Class_ID&) const = default;

private:
    // A default id is all ones, so it differs from Class_ID(0, 0).
    uint32_t a_ = 0xFFFFFFFF, b_ = 0xFFFFFFFF;
};

// The host's modifier-stack object.
constexpr Class_ID DERIVOB_CLASS_ID(3, 0);

class Interface_ID {
public:
    constexpr Interface_ID() = default;
    constexpr Interface_ID(uint32_t a, uint32_t b) : a_(a), b_(b) {}
    constexpr uint32_t PartA() const { return a_; }
    constexpr uint32_t PartB() const { return b_; }
    constexpr bool operator==(const Interface_ID&) const = default;
    constexpr auto operator<=>(const Interface_ID&) const = default;

private:
    // Both words zero is what BaseInterface::GetID returns unless overridden.
    uint32_t a_ = 0, b_ = 0;
};

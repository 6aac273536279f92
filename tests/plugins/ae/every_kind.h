#pragma once
// A description with an entry of every kind, and the host indexes its
// parameters get.

namespace Norvo::Test::AE {

// Every kind of description entry, with flags.
const char kEveryKind[] = R"(param
{
    id 31
    name Preset
    supervise true
    type combobox
    def 2
    value 3
    values "Custom|Default|Other"
}
param
{
    id 1
    name Group
    type startgroup
}
param
{
    id 2
    name Pre-Blur
    supervise true
    type checkbox
    def true
    value false
}
param
{
    id 3
    name Radius
    supervise true
    type slider
    def 3
    min 1
    max 10
    value 4
}
param
{
    id 4
    name Angle
    type angle
    def 45
    value 90.5
}
param
{
    id 5
    name Tint
    disabled true
    type color
    def 4278190335
    value 4294901760
}
param
{
    id 6
    name About
    hidden true
    type button
    caption "About…"
}
param
{
    id 7
    name "A name much longer than thirty-one bytes"
    type slider
    def 20
    min 10
    value 2.5
}
param
{
    id 9
    name Fine
    type slider
    def 50
    value 50
}
param
{
    type endgroup
    id 8
}
)";

// Host indexes of the ids above.
enum : int { iPreset = 1, iGroup, iCheckbox, iRadius, iAngle, iTint, iAbout, iLong, iFine, iEnd, kCount };

} // namespace Norvo::Test::AE

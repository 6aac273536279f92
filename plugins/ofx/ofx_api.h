/*
 * C declarations a host and this plug-in share across the binary boundary, so every struct layout,
 * slot order and number here has to match what an OpenFX host uses. The host hands an OfxHost
 * record to the plug-in's setHost, the plug-in fetches suites through it by name and version, and
 * the host then calls mainEntry with action names; inside each action the plug-in reads and writes
 * properties by name through the property suite and reaches clips, images and parameters through
 * the image-effect and parameter suites. The C++ namespace at the end holds status codes and the
 * names those calls use.
 */
#pragma once
// Our declarations of the OpenFX image-effect C interface, written from the
// published standard: the records a host and a plug-in exchange, the suites
// this plug-in uses with every slot in the standard's order, and the names of
// the actions, properties and values it reads or writes. Only what the
// plug-in and its test host need is declared.

#include <cstddef>

extern "C" {

using OfxStatus = int;
using OfxTime = double;

// Opaque handles: each points to a host-private structure.
struct OfxPropertySetStruct;
// The plug-in only ever holds pointers to these and passes them back to suite functions; it never
// sees their contents.
struct OfxImageEffectStruct;
struct OfxImageClipStruct;
struct OfxParamSetStruct;
struct OfxParamStruct;
// A block of image memory obtained through the image-effect suite's allocation slot.
struct OfxImageMemoryStruct;
using OfxPropertySetHandle = OfxPropertySetStruct*;
using OfxImageEffectHandle = OfxImageEffectStruct*;
using OfxImageClipHandle = OfxImageClipStruct*;
using OfxParamSetHandle = OfxParamSetStruct*;
using OfxParamHandle = OfxParamStruct*;
using OfxImageMemoryHandle = OfxImageMemoryStruct*;

// Integer pixel rectangle; in OpenFX the lower-left corner (x1, y1) is inside and the upper-right
// (x2, y2) is outside, so width is x2 - x1.
struct OfxRectI {
    int x1, y1, x2, y2;
};
// The same in canonical coordinates, as doubles; a region of definition comes back in this form.
struct OfxRectD {
    double x1, y1, x2, y2;
};
// A closed range of times, as the frame range given to paramCopy.
struct OfxRangeD {
    double min, max;
};

// What the host hands to the plug-in's set-host function.
struct OfxHost {
    // The host's own property set, describing the host; it is also the first argument of
    // fetchSuite.
    OfxPropertySetHandle host;
    // Returns the suite's function table for a name and version, or null when the host does not
    // offer that suite at that version.
    const void* (*fetchSuite)(OfxPropertySetHandle host, const char* suiteName, int suiteVersion);
};

using OfxPluginEntryPoint = OfxStatus(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                                      OfxPropertySetHandle outArgs);

// One plug-in of a binary, as OfxGetPlugin returns it.
struct OfxPlugin {
    // Names the kind of plug-in; an image effect sets it to the image-effect API string declared
    // below.
    const char* pluginApi;
    // The version of that API the plug-in is written against.
    int apiVersion;
    // With the two version numbers, this is how the host tells one plug-in from another.
    const char* pluginIdentifier;
    unsigned int pluginVersionMajor;
    unsigned int pluginVersionMinor;
    // Called by the host with its record before it sends any action.
    void (*setHost)(OfxHost* host);
    // Every action arrives here as an action name, the handle it concerns (the effect for instance
    // actions), and input and output property sets, either of which may be null for some actions.
    OfxPluginEntryPoint* mainEntry;
};

// Properties are addressed by set handle, name and index; a multi-valued property such as a
// rectangle or a colour default uses indices 0, 1, 2 and so on.
struct OfxPropertySuiteV1 {
    OfxStatus (*propSetPointer)(OfxPropertySetHandle, const char* property, int index, void* value);
    OfxStatus (*propSetString)(OfxPropertySetHandle, const char* property, int index, const char* value);
    OfxStatus (*propSetDouble)(OfxPropertySetHandle, const char* property, int index, double value);
    OfxStatus (*propSetInt)(OfxPropertySetHandle, const char* property, int index, int value);
    // The N forms set `count` values, from index 0 onward, in one call.
    OfxStatus (*propSetPointerN)(OfxPropertySetHandle, const char* property, int count, void* const* value);
    OfxStatus (*propSetStringN)(OfxPropertySetHandle, const char* property, int count, const char* const* value);
    OfxStatus (*propSetDoubleN)(OfxPropertySetHandle, const char* property, int count, const double* value);
    OfxStatus (*propSetIntN)(OfxPropertySetHandle, const char* property, int count, const int* value);
    OfxStatus (*propGetPointer)(OfxPropertySetHandle, const char* property, int index, void** value);
    // The host writes a pointer to its own string into `value`; callers that keep the text copy
    // it.
    OfxStatus (*propGetString)(OfxPropertySetHandle, const char* property, int index, char** value);
    OfxStatus (*propGetDouble)(OfxPropertySetHandle, const char* property, int index, double* value);
    OfxStatus (*propGetInt)(OfxPropertySetHandle, const char* property, int index, int* value);
    OfxStatus (*propGetPointerN)(OfxPropertySetHandle, const char* property, int count, void** value);
    OfxStatus (*propGetStringN)(OfxPropertySetHandle, const char* property, int count, char** value);
    OfxStatus (*propGetDoubleN)(OfxPropertySetHandle, const char* property, int count, double* value);
    // Reads `count` ints from index 0 into the caller's array, which must hold that many.
    OfxStatus (*propGetIntN)(OfxPropertySetHandle, const char* property, int count, int* value);
    // Puts a property back to its default value.
    OfxStatus (*propReset)(OfxPropertySetHandle, const char* property);
    // The number of values the property holds.
    OfxStatus (*propGetDimension)(OfxPropertySetHandle, const char* property, int* count);
};

// Reaches an effect's own properties and parameters, defines and reads its clips, and fetches
// images and image memory.
struct OfxImageEffectSuiteV1 {
    OfxStatus (*getPropertySet)(OfxImageEffectHandle, OfxPropertySetHandle* propHandle);
    OfxStatus (*getParamSet)(OfxImageEffectHandle, OfxParamSetHandle* paramSet);
    // Used while describing an effect in a context; it gives the clip's descriptor properties to
    // fill in.
    OfxStatus (*clipDefine)(OfxImageEffectHandle, const char* name, OfxPropertySetHandle* propertySet);
    // Used on an instance: finds a clip by name and gives both the clip and its property set.
    OfxStatus (*clipGetHandle)(OfxImageEffectHandle, const char* name, OfxImageClipHandle* clip,
                               OfxPropertySetHandle* propertySet);
    OfxStatus (*clipGetPropertySet)(OfxImageClipHandle, OfxPropertySetHandle* propHandle);
    // An image fetched here stays held by the plug-in until it is handed to clipReleaseImage.
    OfxStatus (*clipGetImage)(OfxImageClipHandle, OfxTime time, const OfxRectD* region,
                              OfxPropertySetHandle* imageHandle);
    OfxStatus (*clipReleaseImage)(OfxPropertySetHandle imageHandle);
    // The clip's extent at `time`, in canonical coordinates.
    OfxStatus (*clipGetRegionOfDefinition)(OfxImageClipHandle, OfxTime time, OfxRectD* bounds);
    // Nonzero when the host wants the current render stopped.
    int (*abort)(OfxImageEffectHandle);
    // Memory from here has to be locked to get a usable pointer and unlocked before the handle is
    // freed.
    OfxStatus (*imageMemoryAlloc)(OfxImageEffectHandle, size_t nBytes, OfxImageMemoryHandle* memoryHandle);
    OfxStatus (*imageMemoryFree)(OfxImageMemoryHandle);
    OfxStatus (*imageMemoryLock)(OfxImageMemoryHandle, void** returnedPtr);
    OfxStatus (*imageMemoryUnlock)(OfxImageMemoryHandle);
};

// Values travel through the variadic slots by parameter type: a double
// parameter as double (get: double*), a boolean or a choice as int (get:
// int*), an RGB colour as three doubles (get: three double*).
struct OfxParameterSuiteV1 {
    // Defines a parameter of a given type and script name on a descriptor's parameter set and
    // gives its properties to fill in.
    OfxStatus (*paramDefine)(OfxParamSetHandle, const char* paramType, const char* name,
                             OfxPropertySetHandle* propertySet);
    // Looks a parameter up by name on an instance, giving its handle and its property set.
    OfxStatus (*paramGetHandle)(OfxParamSetHandle, const char* name, OfxParamHandle* param,
                                OfxPropertySetHandle* propertySet);
    OfxStatus (*paramSetGetPropertySet)(OfxParamSetHandle, OfxPropertySetHandle* propHandle);
    OfxStatus (*paramGetPropertySet)(OfxParamHandle, OfxPropertySetHandle* propHandle);
    // The value is written through pointers passed as the variadic arguments, typed as described
    // above.
    OfxStatus (*paramGetValue)(OfxParamHandle, ...);
    // The same at a given time, for animated parameters.
    OfxStatus (*paramGetValueAtTime)(OfxParamHandle, OfxTime time, ...);
    OfxStatus (*paramGetDerivative)(OfxParamHandle, OfxTime time, ...);
    OfxStatus (*paramGetIntegral)(OfxParamHandle, OfxTime time1, OfxTime time2, ...);
    // Values are passed directly as variadic arguments, typed by the parameter's type.
    OfxStatus (*paramSetValue)(OfxParamHandle, ...);
    OfxStatus (*paramSetValueAtTime)(OfxParamHandle, OfxTime time, ...);
    OfxStatus (*paramGetNumKeys)(OfxParamHandle, unsigned int* numberOfKeys);
    OfxStatus (*paramGetKeyTime)(OfxParamHandle, unsigned int nthKey, OfxTime* time);
    // Finds a key at, before or after `time`, by the sign of `direction`.
    OfxStatus (*paramGetKeyIndex)(OfxParamHandle, OfxTime time, int direction, int* index);
    OfxStatus (*paramDeleteKey)(OfxParamHandle, OfxTime time);
    OfxStatus (*paramDeleteAllKeys)(OfxParamHandle);
    OfxStatus (*paramCopy)(OfxParamHandle to, OfxParamHandle from, OfxTime dstOffset, const OfxRangeD* frameRange);
    // Starts a block of several value changes that the host treats as one edit; paramEditEnd
    // closes it.
    OfxStatus (*paramEditBegin)(OfxParamSetHandle, const char* name);
    OfxStatus (*paramEditEnd)(OfxParamSetHandle);
};

struct OfxMessageSuiteV1 {
    // Shows a message of a given type to the user, for `handle` or for no effect when it is null;
    // the text is built from a printf-style format.
    OfxStatus (*message)(void* handle, const char* messageType, const char* messageId, const char* format, ...);
};

} // extern "C"

namespace Norvo::OFX::Api {

// ---- status codes -------------------------------------------------------------
enum Status : OfxStatus {
    // Success. Every other code here signals failure or, from 12 on, a reply.
    StatOK = 0,
    // A general failure; returned from describing in context when the parameters cannot be built.
    StatFailed = 1,
    StatErrFatal = 2,
    StatErrUnknown = 3,
    // The host lacks something the plug-in needs.
    StatErrMissingHostFeature = 4,
    StatErrUnsupported = 5,
    StatErrExists = 6,
    StatErrFormat = 7,
    StatErrMemory = 8,
    // A handle passed in was not valid for the call.
    StatErrBadHandle = 9,
    // A property index lies outside the property's values.
    StatErrBadIndex = 10,
    StatErrValue = 11,
    StatReplyYes = 12,
    StatReplyNo = 13,
    // Returned by a plug-in for an action it leaves to the host, which then does its default.
    StatReplyDefault = 14,
};

// ---- plug-in record and suites --------------------------------------------------
inline constexpr const char* ImageEffectPluginApi = "OfxImageEffectPluginAPI";
// Suite names as passed to fetchSuite, each with version 1 here.
inline constexpr const char* ImageEffectSuite = "OfxImageEffectSuite";
inline constexpr const char* PropertySuite = "OfxPropertySuite";
inline constexpr const char* ParameterSuite = "OfxParameterSuite";
inline constexpr const char* MessageSuite = "OfxMessageSuite";
inline constexpr const char* MemorySuite = "OfxMemorySuite";
inline constexpr const char* MultiThreadSuite = "OfxMultiThreadSuite";
inline constexpr const char* InteractSuite = "OfxInteractSuite";

// ---- actions ----------------------------------------------------------------------
inline constexpr const char* ActionLoad = "OfxActionLoad";
// Sent once before the binary is released; ActionLoad is its counterpart when the binary is first
// used.
inline constexpr const char* ActionUnload = "OfxActionUnload";
// Describes the plug-in as a whole; the in-context form follows once per supported context.
inline constexpr const char* ActionDescribe = "OfxActionDescribe";
inline constexpr const char* ActionDescribeInContext = "OfxImageEffectActionDescribeInContext";
// Starts and ends the life of one effect instance, the span in which it keeps its change batch.
inline constexpr const char* ActionCreateInstance = "OfxActionCreateInstance";
inline constexpr const char* ActionDestroyInstance = "OfxActionDestroyInstance";
// The host sends the begin action, then one instance-changed action per changed item, then the end
// action, so the changes can be handled as one batch.
inline constexpr const char* ActionBeginInstanceChanged = "OfxActionBeginInstanceChanged";
inline constexpr const char* ActionInstanceChanged = "OfxActionInstanceChanged";
inline constexpr const char* ActionEndInstanceChanged = "OfxActionEndInstanceChanged";
// Asks for the output pixels of one frame over a render window.
inline constexpr const char* ActionRender = "OfxImageEffectActionRender";
// Asks for the output's extent at a time.
inline constexpr const char* ActionGetRegionOfDefinition = "OfxImageEffectActionGetRegionOfDefinition";

// ---- general properties ---------------------------------------------------------------
inline constexpr const char* PropLabel = "OfxPropLabel";
inline constexpr const char* PropName = "OfxPropName";
// In instance-changed input arguments, this tells whether a parameter or a clip changed.
inline constexpr const char* PropType = "OfxPropType";
// The time an action refers to.
inline constexpr const char* PropTime = "OfxPropTime";
inline constexpr const char* PropIcon = "OfxPropIcon";
inline constexpr const char* PropPluginDescription = "OfxPropPluginDescription";
// Why an instance changed; the two values below tell the user's edits from the plug-in's own
// writes.
inline constexpr const char* PropChangeReason = "OfxPropChangeReason";
inline constexpr const char* TypeParameter = "OfxTypeParameter";
inline constexpr const char* ChangeUserEdited = "OfxChangeUserEdited";
inline constexpr const char* ChangePluginEdited = "OfxChangePluginEdited";

// ---- image-effect properties ---------------------------------------------------------
inline constexpr const char* PropSupportedPixelDepths = "OfxImageEffectPropSupportedPixelDepths";
// The contexts an effect can be used in; the filter context is the one declared here.
inline constexpr const char* PropSupportedContexts = "OfxImageEffectPropSupportedContexts";
inline constexpr const char* PropSupportedComponents = "OfxImageEffectPropSupportedComponents";
inline constexpr const char* PropContext = "OfxImageEffectPropContext";
inline constexpr const char* PluginPropGrouping = "OfxImageEffectPluginPropGrouping";
// How safe rendering is across threads; the fully safe value lets the host call render from
// several threads at once.
inline constexpr const char* PluginRenderThreadSafety = "OfxImageEffectPluginRenderThreadSafety";
// Whether the plug-in wants the host to split one frame's render across threads; 0 leaves that
// off.
inline constexpr const char* PluginPropHostFrameThreading = "OfxImageEffectPluginPropHostFrameThreading";
// 0 asks for whole images rather than tiles.
inline constexpr const char* PropSupportsTiles = "OfxImageEffectPropSupportsTiles";
// The integer rectangle of pixels a render call must fill.
inline constexpr const char* PropRenderWindow = "OfxImageEffectPropRenderWindow";
inline constexpr const char* PropPixelDepth = "OfxImageEffectPropPixelDepth";
inline constexpr const char* PropComponents = "OfxImageEffectPropComponents";
// A pointer to the first pixel of an image's bounds.
inline constexpr const char* ImagePropData = "OfxImagePropData";
// The byte step from one row to the next, which OpenFX allows to be negative.
inline constexpr const char* ImagePropRowBytes = "OfxImagePropRowBytes";
// The integer rectangle the image's pixels cover.
inline constexpr const char* ImagePropBounds = "OfxImagePropBounds";
inline constexpr const char* ImagePropPixelAspectRatio = "OfxImagePropPixelAspectRatio";
// The project's extent in canonical coordinates (x in square pixels) and its
// pixel aspect ratio (the property's name has no "Project" in it).
inline constexpr const char* PropProjectSize = "OfxImageEffectPropProjectSize";
// The pixel aspect ratio of the project, read together with the project size.
inline constexpr const char* PropProjectPixelAspectRatio = "OfxImageEffectPropPixelAspectRatio";

// Pixel component depths: 8-bit, 16-bit and 32-bit float.
inline constexpr const char* BitDepthByte = "OfxBitDepthByte";
inline constexpr const char* BitDepthShort = "OfxBitDepthShort";
inline constexpr const char* BitDepthFloat = "OfxBitDepthFloat";
inline constexpr const char* ComponentRGBA = "OfxImageComponentRGBA";
inline constexpr const char* ComponentRGB = "OfxImageComponentRGB";
// The single-input effect context; its clips are named by SourceClip and OutputClip.
inline constexpr const char* ContextFilter = "OfxImageEffectContextFilter";
inline constexpr const char* RenderFullySafe = "OfxImageEffectRenderFullySafe";
// The fixed clip names of the filter context.
inline constexpr const char* SourceClip = "Source";
inline constexpr const char* OutputClip = "Output";

// ---- parameters ---------------------------------------------------------------------------
inline constexpr const char* ParamTypeDouble = "OfxParamTypeDouble";
// Booleans and choices carry their values as ints, as the parameter suite note above says.
inline constexpr const char* ParamTypeBoolean = "OfxParamTypeBoolean";
inline constexpr const char* ParamTypeChoice = "OfxParamTypeChoice";
inline constexpr const char* ParamTypeRGB = "OfxParamTypeRGB";
inline constexpr const char* ParamTypeGroup = "OfxParamTypeGroup";
inline constexpr const char* ParamTypePushButton = "OfxParamTypePushButton";
// The default value; an RGB parameter has three of them at indices 0 to 2.
inline constexpr const char* ParamPropDefault = "OfxParamPropDefault";
// Hard limits; the display limits below bound only the slider's shown range.
inline constexpr const char* ParamPropMin = "OfxParamPropMin";
inline constexpr const char* ParamPropMax = "OfxParamPropMax";
inline constexpr const char* ParamPropDisplayMin = "OfxParamPropDisplayMin";
inline constexpr const char* ParamPropDisplayMax = "OfxParamPropDisplayMax";
// How a double parameter is presented; the angle form marks it as degrees.
inline constexpr const char* ParamPropDoubleType = "OfxParamPropDoubleType";
inline constexpr const char* ParamDoubleTypePlain = "OfxParamDoubleTypePlain";
inline constexpr const char* ParamDoubleTypeAngle = "OfxParamDoubleTypeAngle";
// The list of choice labels, one per index; a choice's value is the index of its label.
inline constexpr const char* ParamPropChoiceOption = "OfxParamPropChoiceOption";
// Places a parameter under the group parameter of that name.
inline constexpr const char* ParamPropParent = "OfxParamPropParent";
// Set to 1 so the plug-in may write the parameter's value.
inline constexpr const char* ParamPropPluginMayWrite = "OfxParamPropPluginMayWrite";
// 0 greys the parameter out so the user cannot edit it.
inline constexpr const char* ParamPropEnabled = "OfxParamPropEnabled";
// Hides a parameter from the user interface.
inline constexpr const char* ParamPropSecret = "OfxParamPropSecret";

// ---- messages -------------------------------------------------------------------------------
inline constexpr const char* MessageError = "OfxMessageError";

} // namespace Norvo::OFX::Api

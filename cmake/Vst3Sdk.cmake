# The VST3 SDK subset that Debian's juce-modules-source-data ships, built as one static library.
# Nothing of it is copied into this repository.
set(VST3_SDK_DIR "/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK"
    CACHE PATH "Folder of the VST3 SDK (interfaces, base library, public.sdk)")
if(NOT EXISTS "${VST3_SDK_DIR}/pluginterfaces/base/funknown.h")
  message(FATAL_ERROR "VST3 SDK not found in ${VST3_SDK_DIR}: install juce-modules-source-data "
                      "(scripts/install-deps.sh) or set VST3_SDK_DIR")
endif()

set(_sdk "${VST3_SDK_DIR}")
add_library(vst3sdk STATIC
  ${_sdk}/pluginterfaces/base/conststringtable.cpp
  ${_sdk}/pluginterfaces/base/coreiids.cpp
  ${_sdk}/pluginterfaces/base/funknown.cpp
  ${_sdk}/pluginterfaces/base/ustring.cpp
  ${_sdk}/base/source/baseiids.cpp
  ${_sdk}/base/source/fbuffer.cpp
  ${_sdk}/base/source/fdebug.cpp
  ${_sdk}/base/source/fobject.cpp
  ${_sdk}/base/source/fstreamer.cpp
  ${_sdk}/base/source/fstring.cpp
  ${_sdk}/base/source/updatehandler.cpp
  ${_sdk}/base/thread/source/flock.cpp
  ${_sdk}/public.sdk/source/common/memorystream.cpp
  ${_sdk}/public.sdk/source/common/pluginview.cpp
  ${_sdk}/public.sdk/source/vst/vstbus.cpp
  ${_sdk}/public.sdk/source/vst/vstcomponent.cpp
  ${_sdk}/public.sdk/source/vst/vstcomponentbase.cpp
  ${_sdk}/public.sdk/source/vst/vsteditcontroller.cpp
  ${_sdk}/public.sdk/source/vst/vstinitiids.cpp
  ${_sdk}/public.sdk/source/vst/vstparameters.cpp
  ${_sdk}/public.sdk/source/vst/hosting/hostclasses.cpp
  ${_sdk}/public.sdk/source/vst/hosting/pluginterfacesupport.cpp
  # interface IDs that no shipped source defines
  ${CMAKE_CURRENT_SOURCE_DIR}/sdk/vst3/source/guiids.cpp
)
target_include_directories(vst3sdk SYSTEM PUBLIC "${_sdk}")
# fdebug.h insists on one of these; the class entries name the SDK version the module is written for.
target_compile_definitions(vst3sdk PUBLIC
  $<IF:$<CONFIG:Debug>,DEVELOPMENT=1,RELEASE=1>
  "kVstVersionString=\"VST 3.7.12\"")
# Third-party code: its warnings are not ours to fix.
target_compile_options(vst3sdk PRIVATE -w)
if(WIN32)
  target_link_libraries(vst3sdk PUBLIC ole32)
else()
  # The SDK's own atomicAdd returns a count it reads without synchronisation; see atomicadd.cpp.
  target_sources(vst3sdk PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/sdk/vst3/source/atomicadd.cpp)
  target_link_options(vst3sdk INTERFACE "LINKER:--wrap=_ZN9Steinberg15FUnknownPrivate9atomicAddERii")
endif()
find_package(Threads REQUIRED)
target_link_libraries(vst3sdk PUBLIC Threads::Threads)

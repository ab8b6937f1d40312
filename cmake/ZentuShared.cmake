# Shared libraries libzentu_platform.so and libzentu_d3dx.so, made from the whole static archives
# (compiled with -fPIC), so tests keep linking the static ones. Every symbol keeps default visibility.
option(ZENTU_SHARED "Install shared libraries instead of the static ones" ON)
if(NOT ZENTU_SHARED)
  return()
endif()
foreach(part platform d3dx)
  add_library(zentu_${part}_shared SHARED ${PROJECT_SOURCE_DIR}/cmake/shared_library.cpp)
  set_target_properties(zentu_${part}_shared PROPERTIES OUTPUT_NAME zentu_${part} EXPORT_NAME ${part}
                        VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  # Installed, the include directory comes from install(TARGETS ... INCLUDES DESTINATION).
  target_include_directories(zentu_${part}_shared INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
endforeach()
target_link_libraries(zentu_platform_shared PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zentu_platform>")
# The platform library follows the d3dx objects and precedes the static platform archive, so it
# resolves their references (also under --as-needed) and nothing of the platform is copied in twice.
target_link_libraries(zentu_d3dx_shared PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zentu_d3dx>"
                      PUBLIC zentu_platform_shared)

# The pictures the framework looks for in the installation folder, drawn at
# build time by our own tool: the console logo, the docs page's search
# picture and the development server's favicon.
add_executable(make_pictures
  ${CMAKE_SOURCE_DIR}/pictures/make_pictures.cpp
  ${CMAKE_SOURCE_DIR}/pictures/gif_writer.cpp
  ${CMAKE_SOURCE_DIR}/pictures/ico_writer.cpp)
target_link_libraries(make_pictures PRIVATE ${LODEPNG_LIBRARY})
set(SHIPPED_PICTURES
  ${DIST_DIR}/console-logo.png
  ${DIST_DIR}/docs/docs_search.gif
  ${DIST_DIR}/docs/favicon.ico)
add_custom_command(OUTPUT ${SHIPPED_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_DIR}/docs
  COMMAND make_pictures ${SHIPPED_PICTURES}
  DEPENDS make_pictures)
add_custom_target(dist_pictures ALL DEPENDS ${SHIPPED_PICTURES})
add_dependencies(lumenforge dist_pictures)

# The README, the guides and the error references as HTML pages, rendered at build time by
# tools/docs/render.mjs (markdown-it, pinned in tools/docs/package-lock.json) into
# BUILD_DIR/html/, where README.html and docs/*.html keep the places of their Markdown files.
# The Windows packages hold these pages in place of the Markdown files, so the option is on by
# default for a Windows build; elsewhere the Markdown files are installed and the pages may be
# added. The renderer's packages are installed with npm ci into tools/docs/node_modules when
# they are missing or older than the lock file. Sets NUV_HTML_DOCS_DIR and NUV_HTML_DOCS_FILES
# (the pages' paths below it).
option(NUV_HTML_DOCS "Render the README, guides and error references to HTML pages (needs Node.js and npm)" ${WIN32})
set(NUV_HTML_DOCS_SOURCES README.md README.ko.md exercises/README.md docs/guide.md docs/guide.ko.md docs/errors.md docs/errors.ko.md)
set(NUV_HTML_DOCS_DIR ${CMAKE_BINARY_DIR}/html)
set(NUV_HTML_DOCS_FILES)
if(NOT NUV_HTML_DOCS)
  return()
endif()

set(renderer ${NUV_ROOT}/tools/docs)
find_program(NUV_NODE NAMES node nodejs)
find_program(NUV_NPM NAMES npm)
if(NOT NUV_NODE OR NOT NUV_NPM)
  message(FATAL_ERROR "The HTML pages of the documents are rendered with Node.js, which was not "
    "found (on Debian: apt-get install nodejs npm). -DNUV_HTML_DOCS=OFF leaves them out, and a "
    "Windows build then installs the Markdown files instead.")
endif()
# npm ci records what it installed in node_modules/.package-lock.json.
if(NOT EXISTS ${renderer}/node_modules/.package-lock.json OR
   ${renderer}/package-lock.json IS_NEWER_THAN ${renderer}/node_modules/.package-lock.json)
  message(STATUS "Installing the document renderer's packages (npm ci in tools/docs)")
  execute_process(COMMAND ${NUV_NPM} ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY ${renderer} RESULT_VARIABLE npm_result)
  if(NOT npm_result EQUAL 0)
    message(FATAL_ERROR "npm ci in tools/docs failed (${npm_result}); -DNUV_HTML_DOCS=OFF leaves "
      "the HTML pages out.")
  endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${renderer}/package-lock.json)

set(sources)
set(pages)
foreach(doc IN LISTS NUV_HTML_DOCS_SOURCES)
  string(REGEX REPLACE "\\.md$" ".html" page ${doc})
  list(APPEND sources ${NUV_ROOT}/${doc})
  list(APPEND NUV_HTML_DOCS_FILES ${page})
  list(APPEND pages ${NUV_HTML_DOCS_DIR}/${page})
endforeach()
add_custom_command(OUTPUT ${pages}
  COMMAND ${NUV_NODE} ${renderer}/render.mjs --root ${NUV_ROOT} ${NUV_HTML_DOCS_DIR} ${NUV_HTML_DOCS_SOURCES}
  DEPENDS ${sources} ${renderer}/render.mjs ${renderer}/style.css ${renderer}/package-lock.json
  COMMENT "Rendering the documents to HTML"
  VERBATIM)
add_custom_target(nuv_html_docs ALL DEPENDS ${pages})

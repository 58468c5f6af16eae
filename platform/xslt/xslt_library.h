// libxslt and libxml2, opened when the first document is transformed: a
// program that never shows a reference page loads neither. Null when they
// cannot be opened; the processor then makes no text.
#pragma once

#include <libxml/parser.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

struct xslt_calls {
    decltype(&::xmlReadFile) read_file;
    decltype(&::xmlFreeDoc) free_doc;
    xmlFreeFunc *free; // libxml2's deallocator is a variable
    decltype(&::xsltLoadStylesheetPI) load_stylesheet_pi;
    decltype(&::xsltFreeStylesheet) free_stylesheet;
    decltype(&::xsltNewTransformContext) new_transform_context;
    decltype(&::xsltFreeTransformContext) free_transform_context;
    decltype(&::xsltApplyStylesheetUser) apply_stylesheet_user;
    decltype(&::xsltSaveResultToString) save_result_to_string;
    decltype(&::xsltNewSecurityPrefs) new_security_prefs;
    decltype(&::xsltFreeSecurityPrefs) free_security_prefs;
    decltype(&::xsltSetSecurityPrefs) set_security_prefs;
    decltype(&::xsltSecurityForbid) security_forbid;
    decltype(&::xsltSetCtxtSecurityPrefs) set_ctxt_security_prefs;
    decltype(&::xsltSetLoaderFunc) set_loader_func;
    xsltDocLoaderFunc *default_loader; // a variable too
};

const xslt_calls *xslt_library(void);

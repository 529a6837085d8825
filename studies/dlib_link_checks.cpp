// dlib's headers name a constant that its compiled library defines, so that
// a program mixing two configurations fails to link. Only dlib's header
// templates are used here (the optimisers), always with this project's own
// configuration (the copy of its headers the build makes), so the constant
// is defined here and no dlib library is linked: the native build and the
// page compile the same code.
extern "C" const int USER_ERROR__inconsistent_build_configuration__see_dlib_faq_1_ = 0;

/* liborvex.so takes the C interface, the module and the render backend in whole from the project's
 * libraries (cmake/OrvexSdk.cmake); a shared library target needs a source of its own: this one. */

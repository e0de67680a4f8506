/*
 * Gives the abstract user interface its out-of-line virtual destructor.
 */
#include "COperationUser.h"

COperationUser::~COperationUser() {}

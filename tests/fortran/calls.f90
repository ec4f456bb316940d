! Calls an entry as a subroutine, dropping whatever it returns, with the
! addresses it is given (made with c_loc) as its arguments. Kept in a file of
! its own: the main program calls the same entries as functions, and the
! compiler checks the uses of an external name within one file.
subroutine call3(p, a1, a2, a3)
  implicit none
  external :: p
  integer(8) :: a1, a2, a3
  call p(%val(a1), %val(a2), %val(a3))
end subroutine call3

subroutine call4(p, a1, a2, a3, a4)
  implicit none
  external :: p
  integer(8) :: a1, a2, a3, a4
  call p(%val(a1), %val(a2), %val(a3), %val(a4))
end subroutine call4

subroutine call5(p, a1, a2, a3, a4, a5)
  implicit none
  external :: p
  integer(8) :: a1, a2, a3, a4, a5
  call p(%val(a1), %val(a2), %val(a3), %val(a4), %val(a5))
end subroutine call5

! round_chop's entries read none of their arguments: zero addresses will do.
subroutine chop_null_addresses()
  implicit none
  external :: morvel_float_round_chop_f77, morvel_float_round_chop_f90
  call morvel_float_round_chop_f77(%val(0_8), %val(0_8), %val(0_8))
  call morvel_float_round_chop_f90(%val(0_8), %val(0_8), %val(0_8))
end subroutine chop_null_addresses

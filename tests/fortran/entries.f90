! lumval from Fortran: every family of entries in both forms (f77: numbers by
! their words; f90: numbers through a cell made with c_loc), called as
! functions and as subroutines, checked word for word against the library's
! own routines called through bind(C) in the same program (the elementary
! functions with their work arrays and reciprocal tables through cells too);
! the intrinsics and the formatter on their worked examples; the version text.
!
! Built twice: with the compiler's default naming (one trailing underscore)
! and with -fsecond-underscore (two), so both exported names of every entry
! are linked and run.
module lvtest
  use iso_c_binding
  implicit none

  integer, parameter :: k8 = c_int64_t
  integer(k8), parameter :: n = 2
  integer(k8), parameter :: SGN = ishft(1_k8, 63)      ! sign bit
  integer(k8), parameter :: INF = huge(0_k8)           ! exponent word of +infinity
  integer(k8), parameter :: BIAS = ishft(INF, -1)     ! exponent word of 1.0
  integer, parameter :: NOPS = 4
  integer(k8), parameter :: WORK_WORDS = 8 * n + 16        ! beyond every function's work array
  integer(k8), parameter :: TABLE_WORDS = 500 * (n + 2)    ! a reciprocal table

  integer :: failures = 0
  ! operands: pi, -e, 1/3 * 2^-20, 12345.678
  integer(k8), target :: ops(0:n, NOPS)

  abstract interface
    function binop(c, a, b, n) bind(C) result(g)
      import :: k8
      integer(k8) :: c(*), a(*), b(*)
      integer(k8), value :: n
      integer(k8) :: g
    end function binop
    function intop(c, a, k, n) bind(C) result(g)
      import :: k8
      integer(k8) :: c(*), a(*)
      integer(k8), value :: k, n
      integer(k8) :: g
    end function intop
    subroutine wordop(c, v, n) bind(C)
      import :: k8
      integer(k8) :: c(*)
      integer(k8), value :: v, n
    end subroutine wordop
    function unaryfn(r, x, n, work) bind(C) result(g)
      import :: k8
      integer(k8) :: r(*), x(*), work(*)
      integer(k8), value :: n
      integer(k8) :: g
    end function unaryfn
    subroutine unarysub(r, x, n, work) bind(C)
      import :: k8
      integer(k8) :: r(*), x(*), work(*)
      integer(k8), value :: n
    end subroutine unarysub
    function tablefn(r, x, n, work, table) bind(C) result(g)
      import :: k8
      integer(k8) :: r(*), x(*), work(*), table(*)
      integer(k8), value :: n
      integer(k8) :: g
    end function tablefn
  end interface

  procedure(binop), bind(C, name='morvel_float_add') :: lv_add
  procedure(binop), bind(C, name='morvel_float_sub') :: lv_sub
  procedure(binop), bind(C, name='morvel_float_mul') :: lv_mul
  procedure(binop), bind(C, name='morvel_float_mul_h') :: lv_mul_h
  procedure(binop), bind(C, name='morvel_float_mul_k') :: lv_mul_k
  procedure(binop), bind(C, name='morvel_float_div') :: lv_div
  procedure(binop), bind(C, name='morvel_array_add') :: lv_array_add
  procedure(binop), bind(C, name='morvel_array_sub') :: lv_array_sub
  procedure(binop), bind(C, name='morvel_array_mul') :: lv_array_mul
  procedure(binop), bind(C, name='morvel_array_mul_h') :: lv_array_mul_h
  procedure(binop), bind(C, name='morvel_array_mul_k') :: lv_array_mul_k
  procedure(intop), bind(C, name='morvel_float_imul') :: lv_imul
  procedure(intop), bind(C, name='morvel_float_idiv') :: lv_idiv
  procedure(intop), bind(C, name='morvel_array_imul') :: lv_array_imul
  procedure(wordop), bind(C, name='morvel_float_ltolv') :: lv_ltolv
  procedure(wordop), bind(C, name='morvel_float_ulong') :: lv_ulong
  procedure(wordop), bind(C, name='morvel_float_round_near') :: lv_round_near
  procedure(wordop), bind(C, name='morvel_float_round_plus') :: lv_round_plus
  procedure(wordop), bind(C, name='morvel_float_round_minus') :: lv_round_minus
  procedure(unaryfn), bind(C, name='morvel_float_sqrt') :: lv_sqrt
  procedure(unaryfn), bind(C, name='morvel_float_exp') :: lv_exp
  procedure(unaryfn), bind(C, name='morvel_float_sin') :: lv_sin
  procedure(unaryfn), bind(C, name='morvel_float_cos') :: lv_cos
  procedure(unaryfn), bind(C, name='morvel_float_asin') :: lv_asin
  procedure(unarysub), bind(C, name='morvel_float_ceil') :: lv_ceil
  procedure(unarysub), bind(C, name='morvel_float_floor') :: lv_floor
  procedure(tablefn), bind(C, name='morvel_float_log') :: lv_log
  procedure(tablefn), bind(C, name='morvel_float_atan') :: lv_atan

  interface
    subroutine lv_atolv(text, x, n) bind(C, name='morvel_float_atolv')
      import :: c_char, k8
      character(kind=c_char) :: text(*)
      integer(k8) :: x(*)
      integer(k8), value :: n
    end subroutine lv_atolv
    function lv_etolv(text, x, n) bind(C, name='morvel_float_etolv') result(t)
      import :: c_char, k8
      character(kind=c_char) :: text(*)
      integer(k8) :: x(*)
      integer(k8), value :: n
      integer(k8) :: t
    end function lv_etolv
    subroutine lv_ctolv(text, x, n) bind(C, name='morvel_float_ctolv')
      import :: c_char, k8
      character(kind=c_char) :: text(*)
      integer(k8) :: x(*)
      integer(k8), value :: n
    end subroutine lv_ctolv
    subroutine lv_dtolv(d, x, n) bind(C, name='morvel_float_dtolv')
      import :: c_double, k8
      real(c_double), value :: d
      integer(k8) :: x(*)
      integer(k8), value :: n
    end subroutine lv_dtolv
    function lv_lt(a, b, n) bind(C, name='morvel_float_lt') result(f)
      import :: k8
      integer(k8) :: a(*), b(*)
      integer(k8), value :: n
      integer(k8) :: f
    end function lv_lt
    function lv_lvtod(x) bind(C, name='morvel_float_lvtod') result(d)
      import :: c_double, k8
      integer(k8) :: x(*)
      real(c_double) :: d
    end function lv_lvtod
    function lv_array_idiv(q, a, d, n, first) bind(C, name='morvel_array_idiv') result(r)
      import :: k8
      integer(k8) :: q(*), a(*), first
      integer(k8), value :: d, n
      integer(k8) :: r
    end function lv_array_idiv
    subroutine lv_fortran_format(out, fmt, x, n, len) bind(C, name='morvel_float_fortran_format')
      import :: c_char, k8
      character(kind=c_char) :: out(*), fmt(*)
      integer(k8) :: x(*)
      integer(k8), value :: n, len
    end subroutine lv_fortran_format
    function lv_pow(r, x, y, n, work, table) bind(C, name='morvel_float_pow') result(g)
      import :: k8
      integer(k8) :: r(*), x(*), y(*), work(*), table(*)
      integer(k8), value :: n
      integer(k8) :: g
    end function lv_pow
    function lv_pow_long(r, x, e, n, work) bind(C, name='morvel_float_pow_long') result(g)
      import :: k8
      integer(k8) :: r(*), x(*), work(*)
      integer(k8), value :: e, n
      integer(k8) :: g
    end function lv_pow_long
    function lv_fmod(r, x, y, n, work) bind(C, name='morvel_float_fmod') result(g)
      import :: k8
      integer(k8) :: r(*), x(*), y(*), work(*)
      integer(k8), value :: n
      integer(k8) :: g
    end function lv_fmod
    subroutine lv_modf(x, ip, fp, n) bind(C, name='morvel_float_modf')
      import :: k8
      integer(k8) :: x(*), ip(*), fp(*)
      integer(k8), value :: n
    end subroutine lv_modf
    subroutine lv_init_reciprocal_table(table, w) bind(C, name='morvel_init_reciprocal_table')
      import :: k8
      integer(k8) :: table(*)
      integer(k8), value :: w
    end subroutine lv_init_reciprocal_table
    function lv_version() bind(C, name='morvel_version') result(p)
      import :: c_ptr
      type(c_ptr) :: p
    end function lv_version
  end interface

contains

  subroutine expect(ok, what)
    logical, intent(in) :: ok
    character(*), intent(in) :: what
    if (.not. ok) then
      failures = failures + 1
      print '(a,a)', 'FAILED: ', what
    end if
  end subroutine expect

  subroutine expect_words(got, want, what)
    integer(k8), intent(in) :: got(0:), want(0:)
    character(*), intent(in) :: what
    if (any(got /= want)) then
      failures = failures + 1
      print '(a,a)', 'FAILED: ', what
      print '(a,*(z17.16))', '  got ', got
      print '(a,*(z17.16))', '  want', want
    end if
  end subroutine expect_words

  function num(text) result(x)
    character(*), intent(in) :: text
    integer(k8) :: x(0:n)
    call lv_atolv(text // c_null_char, x, n)
  end function num

  integer(k8) function bits(d)
    real(c_double), intent(in) :: d
    bits = transfer(d, 0_k8)
  end function bits

  function words(w0, w1, w2) result(x)
    integer(k8), intent(in) :: w0, w1, w2
    integer(k8) :: x(0:n)
    x = [w0, w1, w2]
  end function words

  subroutine setup()
    ops(:, 1) = num('3.14159265358979323846264338327950288419716939937510582097494459')
    ops(:, 2) = num('-2.71828182845904523536028747135266249775724709369995957496696763')
    ops(:, 3) = num('3.17891538981000263148625227891538981000263148625227891538981e-7')
    ops(:, 4) = num('12345.678')
  end subroutine setup

  ! ---- arithmetic core --------------------------------------------------------

  ! c = a op b over the operand pairs; the fixed-point array kernels have no f90.
  subroutine check_binop(name, native, f77, f90)
    character(*), intent(in) :: name
    procedure(binop) :: native
    integer(k8), external :: f77
    integer(k8), external, optional :: f90
    integer(k8), target :: a(0:n), b(0:n), c0(0:n), c1(0:n), c2(0:n)
    type(c_ptr), target :: pa, pb, pc
    integer(k8), target :: nn
    integer(k8) :: g0, g1
    integer :: i
    nn = n
    if (.not. present(f90)) nn = n + 1   ! arrays: n+1 words
    do i = 1, NOPS
      a = ops(:, i)
      b = ops(:, mod(i, NOPS) + 1)
      c0 = 0
      g0 = native(c0, a, b, nn)
      c1 = -1
      g1 = f77(c1, a, b, nn)
      call expect_words(c1, c0, name // ' f77')
      call expect(g1 == g0, name // ' f77 result')
      c1 = -1
      call call4(f77, c_loc(c1), c_loc(a), c_loc(b), c_loc(nn))
      call expect_words(c1, c0, name // ' f77 as subroutine')
      if (present(f90)) then
        pa = c_loc(a); pb = c_loc(b); pc = c_loc(c2)
        c2 = -1
        g1 = f90(pc, pa, pb, nn)
        call expect_words(c2, c0, name // ' f90')
        call expect(g1 == g0, name // ' f90 result')
        c2 = -1
        call call4(f90, c_loc(pc), c_loc(pa), c_loc(pb), c_loc(nn))
        call expect_words(c2, c0, name // ' f90 as subroutine')
      end if
    end do
  end subroutine check_binop

  ! c = a op k for a few integers k.
  subroutine check_intop(name, native, f77, f90)
    character(*), intent(in) :: name
    procedure(intop) :: native
    integer(k8), external :: f77
    integer(k8), external, optional :: f90
    integer(k8), target :: a(0:n), c0(0:n), c1(0:n)
    integer(k8), parameter :: ks(4) = [3_k8, -7_k8, 1000000007_k8, -huge(0_k8)]
    type(c_ptr), target :: pa, pc
    integer(k8), target :: k, nn
    integer(k8) :: g0, g1
    integer :: i, j
    nn = n
    if (.not. present(f90)) nn = n + 1   ! arrays: n+1 words
    do i = 1, NOPS
      do j = 1, size(ks)
        a = ops(:, i)
        k = ks(j)
        c0 = 0
        g0 = native(c0, a, k, nn)
        c1 = -1
        g1 = f77(c1, a, k, nn)
        call expect_words(c1, c0, name // ' f77')
        call expect(g1 == g0, name // ' f77 result')
        if (present(f90)) then
          pa = c_loc(a); pc = c_loc(c1)
          c1 = -1
          g1 = f90(pc, pa, k, nn)
          call expect_words(c1, c0, name // ' f90')
          call expect(g1 == g0, name // ' f90 result')
          c1 = -1
          call call4(f90, c_loc(pc), c_loc(pa), c_loc(k), c_loc(nn))
          call expect_words(c1, c0, name // ' f90 as subroutine')
        end if
      end do
    end do
  end subroutine check_intop

  ! Routines of a number, a word and n without a result: the integer
  ! conversions (v the integer) and the roundings (v the guard word).
  subroutine check_wordop(name, native, f77, f90)
    character(*), intent(in) :: name
    procedure(wordop) :: native
    external :: f77, f90
    integer(k8), target :: c0(0:n), c1(0:n)
    integer(k8), parameter :: vs(5) = [0_k8, -5_k8, SGN, SGN + 1, -1_k8]
    type(c_ptr) :: pc
    integer :: i, j
    do i = 1, NOPS
      do j = 1, size(vs)
        c0 = ops(:, i)
        call native(c0, vs(j), n)
        c1 = ops(:, i)
        call f77(c1, vs(j), n)
        call expect_words(c1, c0, name // ' f77')
        c1 = ops(:, i)
        pc = c_loc(c1)
        call f90(pc, vs(j), n)
        call expect_words(c1, c0, name // ' f90')
      end do
    end do
  end subroutine check_wordop

  subroutine check_core()
    integer(k8), external :: morvel_float_add_f77, morvel_float_add_f90, morvel_float_sub_f77, morvel_float_sub_f90
    integer(k8), external :: morvel_float_mul_f77, morvel_float_mul_f90, morvel_float_mul_h_f77, morvel_float_mul_h_f90
    integer(k8), external :: morvel_float_mul_k_f77, morvel_float_mul_k_f90, morvel_float_div_f77, morvel_float_div_f90
    integer(k8), external :: morvel_float_imul_f77, morvel_float_imul_f90, morvel_float_idiv_f77, morvel_float_idiv_f90
    integer(k8), external :: morvel_array_add_f77, morvel_array_sub_f77, morvel_array_mul_f77
    integer(k8), external :: morvel_array_mul_h_f77, morvel_array_mul_k_f77, morvel_array_imul_f77
    integer(k8), external :: morvel_array_idiv_f77, morvel_float_lt_f77, morvel_float_lt_f90
    external :: morvel_float_ltolv_f77, morvel_float_ltolv_f90, morvel_float_ulong, morvel_float_ulong_f90
    external :: morvel_float_round_near_f77, morvel_float_round_near_f90
    external :: morvel_float_round_plus_f77, morvel_float_round_plus_f90
    external :: morvel_float_round_minus_f77, morvel_float_round_minus_f90
    external :: morvel_float_round_chop_f77, morvel_float_round_chop_f90
    integer(k8), target :: a(0:n), b(0:n), q0(0:n), q1(0:n)
    type(c_ptr) :: pa, pb
    integer(k8), target :: first1, seven, nn
    integer(k8) :: first0, r0, r1
    integer :: i

    call check_binop('add', lv_add, morvel_float_add_f77, morvel_float_add_f90)
    call check_binop('sub', lv_sub, morvel_float_sub_f77, morvel_float_sub_f90)
    call check_binop('mul', lv_mul, morvel_float_mul_f77, morvel_float_mul_f90)
    call check_binop('mul_h', lv_mul_h, morvel_float_mul_h_f77, morvel_float_mul_h_f90)
    call check_binop('mul_k', lv_mul_k, morvel_float_mul_k_f77, morvel_float_mul_k_f90)
    call check_binop('div', lv_div, morvel_float_div_f77, morvel_float_div_f90)
    call check_binop('array_add', lv_array_add, morvel_array_add_f77)
    call check_binop('array_sub', lv_array_sub, morvel_array_sub_f77)
    call check_binop('array_mul', lv_array_mul, morvel_array_mul_f77)
    call check_binop('array_mul_h', lv_array_mul_h, morvel_array_mul_h_f77)
    call check_binop('array_mul_k', lv_array_mul_k, morvel_array_mul_k_f77)
    call check_intop('imul', lv_imul, morvel_float_imul_f77, morvel_float_imul_f90)
    call check_intop('idiv', lv_idiv, morvel_float_idiv_f77, morvel_float_idiv_f90)
    call check_intop('array_imul', lv_array_imul, morvel_array_imul_f77)
    call check_wordop('ltolv', lv_ltolv, morvel_float_ltolv_f77, morvel_float_ltolv_f90)
    call check_wordop('ulong', lv_ulong, morvel_float_ulong, morvel_float_ulong_f90)
    call check_wordop('round_near', lv_round_near, morvel_float_round_near_f77, morvel_float_round_near_f90)
    call check_wordop('round_plus', lv_round_plus, morvel_float_round_plus_f77, morvel_float_round_plus_f90)
    call check_wordop('round_minus', lv_round_minus, morvel_float_round_minus_f77, morvel_float_round_minus_f90)

    ! comparison, both orders of every pair
    do i = 1, NOPS
      a = ops(:, i)
      b = ops(:, mod(i, NOPS) + 1)
      pa = c_loc(a); pb = c_loc(b)
      call expect(morvel_float_lt_f77(a, b, n) == lv_lt(a, b, n), 'lt f77')
      call expect(morvel_float_lt_f77(b, a, n) == lv_lt(b, a, n), 'lt f77 swapped')
      call expect(morvel_float_lt_f90(pa, pb, n) == lv_lt(a, b, n), 'lt f90')
      call expect(morvel_float_lt_f90(pb, pa, n) == lv_lt(b, a, n), 'lt f90 swapped')
    end do

    ! array division: the remainder and the advanced first-nonzero index (an
    ! exact index, which every flavour advances past a zero quotient word)
    a = [0_k8, 0_k8, 3_k8]
    first0 = 2
    q0 = 0
    r0 = lv_array_idiv(q0, a, 7_k8, n + 1, first0)
    first1 = 2
    q1 = -1
    r1 = morvel_array_idiv_f77(q1, a, 7_k8, n + 1, first1)
    call expect_words(q1, q0, 'array_idiv f77')
    call expect(r1 == r0 .and. first1 == first0 .and. first0 > 2, 'array_idiv f77 remainder and index')
    first1 = 0
    seven = 7
    nn = n + 1
    q1 = -1
    call call5(morvel_array_idiv_f77, c_loc(q1), c_loc(a), c_loc(seven), c_loc(nn), c_loc(first1))
    call expect_words(q1, q0, 'array_idiv f77 as subroutine')

    ! round_chop reads nothing, whatever it is given
    call chop_null_addresses()
    a = ops(:, 1)
    call morvel_float_round_chop_f77(a, SGN + 1, n)
    call expect_words(a, ops(:, 1), 'round_chop changes nothing')
  end subroutine check_core

  ! ---- conversions ------------------------------------------------------------

  subroutine check_conversions()
    integer(k8), external :: morvel_float_etolv_f77, morvel_float_etolv_f90
    external :: morvel_float_ctolv_f77, morvel_float_ctolv_f90, morvel_float_dtolv_f77, morvel_float_dtolv_f90
    real(c_double), external :: morvel_float_lvtod_f77, morvel_float_lvtod_f90
    integer(k8), target :: r(0:n), want(0:n)
    type(c_ptr), target :: pr
    integer(k8), target :: nn
    real(c_double) :: d
    integer(k8) :: t
    character(*), parameter :: expr = '(1+#pi)/3-2.5e-3*@3fffffffffffffff' // c_null_char
    character(len=len(expr)), target :: text
    pr = c_loc(r)

    ! the result comes first; 1+1 gives 2 and the token of the end of the text
    r = -1
    t = morvel_float_etolv_f77(r, '1+1' // c_null_char, n)
    call expect_words(r, words(BIAS + 1, 0_k8, 0_k8), 'etolv f77 1+1')
    call expect(t == 10, 'etolv f77 ending token')
    r = -1
    t = morvel_float_etolv_f90(pr, '1+1' // c_null_char, n)
    call expect_words(r, words(BIAS + 1, 0_k8, 0_k8), 'etolv f90 1+1')
    call expect(t == 10, 'etolv f90 ending token')
    t = lv_etolv(expr, want, n)
    r = -1
    call expect(morvel_float_etolv_f77(r, expr, n) == t, 'etolv f77 token')
    call expect_words(r, want, 'etolv f77')
    r = -1
    text = expr
    nn = n
    call call3(morvel_float_etolv_f90, c_loc(pr), c_loc(text), c_loc(nn))
    call expect_words(r, want, 'etolv f90 as subroutine')

    call lv_ctolv('pi' // c_null_char, want, n)
    r = -1
    call morvel_float_ctolv_f77(r, 'pi' // c_null_char, n)
    call expect_words(r, want, 'ctolv f77')
    r = -1
    call morvel_float_ctolv_f90(pr, 'pi' // c_null_char, n)
    call expect_words(r, want, 'ctolv f90')

    ! the double by reference
    d = 0.5d0
    call morvel_float_dtolv_f77(r, d, n)
    call expect_words(r, words(BIAS - 1, 0_k8, 0_k8), 'dtolv f77 0.5')
    d = -0.1d0
    call lv_dtolv(d, want, n)
    r = -1
    call morvel_float_dtolv_f90(pr, d, n)
    call expect_words(r, want, 'dtolv f90')

    r = ops(:, 2)
    call expect(bits(morvel_float_lvtod_f77(r)) == bits(lv_lvtod(r)), 'lvtod f77')
    call expect(bits(morvel_float_lvtod_f90(pr)) == bits(lv_lvtod(r)), 'lvtod f90')
    call expect(bits(morvel_float_lvtod_f77(r)) == bits(-2.718281828459045d0), 'lvtod value')
  end subroutine check_conversions

  ! ---- elementary functions ---------------------------------------------------

  ! r = f(x) with a work array (and a reciprocal table) through both forms,
  ! as functions and as subroutines.
  subroutine check_unary(name, native, f77, f90, x)
    character(*), intent(in) :: name
    procedure(unaryfn) :: native
    integer(k8), external :: f77, f90
    integer(k8), intent(in), target :: x(0:n)
    integer(k8), target :: r0(0:n), r(0:n), work(0:WORK_WORDS)
    type(c_ptr), target :: pr, px, pw
    integer(k8), target :: nn
    integer(k8) :: g0
    nn = n
    g0 = native(r0, x, n, work)
    r = -1
    call expect(f77(r, x, n, work) == g0, name // ' f77 result')
    call expect_words(r, r0, name // ' f77')
    pr = c_loc(r); px = c_loc(x); pw = c_loc(work)
    r = -1
    call expect(f90(pr, px, n, pw) == g0, name // ' f90 result')
    call expect_words(r, r0, name // ' f90')
    r = -1
    call call4(f90, c_loc(pr), c_loc(px), c_loc(nn), c_loc(pw))
    call expect_words(r, r0, name // ' f90 as subroutine')
  end subroutine check_unary

  subroutine check_table(name, native, f77, f90, x)
    character(*), intent(in) :: name
    procedure(tablefn) :: native
    integer(k8), external :: f77, f90
    integer(k8), intent(in), target :: x(0:n)
    integer(k8), target :: r0(0:n), r(0:n), work(0:WORK_WORDS), table(TABLE_WORDS)
    type(c_ptr), target :: pr, px, pw, pt
    integer(k8), target :: nn
    integer(k8) :: g0
    nn = n
    table = 0
    g0 = native(r0, x, n, work, table)
    r = -1
    call expect(f77(r, x, n, work, table) == g0, name // ' f77 result')
    call expect_words(r, r0, name // ' f77')
    table = 0
    pr = c_loc(r); px = c_loc(x); pw = c_loc(work); pt = c_loc(table)
    r = -1
    call expect(f90(pr, px, n, pw, pt) == g0, name // ' f90 result')
    call expect_words(r, r0, name // ' f90')
    r = -1
    call call5(f90, c_loc(pr), c_loc(px), c_loc(nn), c_loc(pw), c_loc(pt))
    call expect_words(r, r0, name // ' f90 as subroutine')
  end subroutine check_table

  ! ceiling and floor: no result
  subroutine check_rounding(name, native, f77, f90, x)
    character(*), intent(in) :: name
    procedure(unarysub) :: native
    external :: f77, f90
    integer(k8), intent(in), target :: x(0:n)
    integer(k8), target :: r0(0:n), r(0:n), work(0:WORK_WORDS)
    type(c_ptr) :: pr, px, pw
    call native(r0, x, n, work)
    r = -1
    call f77(r, x, n, work)
    call expect_words(r, r0, name // ' f77')
    pr = c_loc(r); px = c_loc(x); pw = c_loc(work)
    r = -1
    call f90(pr, px, n, pw)
    call expect_words(r, r0, name // ' f90')
  end subroutine check_rounding

  subroutine check_functions()
    integer(k8), external :: morvel_float_sqrt_f77, morvel_float_sqrt_f90, morvel_float_exp_f77, morvel_float_exp_f90
    integer(k8), external :: morvel_float_sin_f77, morvel_float_sin_f90, morvel_float_cos_f77, morvel_float_cos_f90
    integer(k8), external :: morvel_float_asin_f77, morvel_float_asin_f90, morvel_float_log_f77, morvel_float_log_f90
    integer(k8), external :: morvel_float_atan_f77, morvel_float_atan_f90, morvel_float_pow_f77, morvel_float_pow_f90
    integer(k8), external :: morvel_float_pow_long_f77, morvel_float_pow_long_f90
    integer(k8), external :: morvel_float_fmod_f77, morvel_float_fmod_f90
    external :: morvel_float_ceil_f77, morvel_float_ceil_f90, morvel_float_floor_f77, morvel_float_floor_f90
    external :: morvel_float_modf_f77, morvel_float_modf_f90
    external :: morvel_init_reciprocal_table_f77, morvel_init_reciprocal_table_f90
    integer(k8), target :: x(0:n), y(0:n), r0(0:n), r(0:n), f0(0:n), f(0:n), work(0:WORK_WORDS)
    integer(k8), target :: t0(TABLE_WORDS), t(TABLE_WORDS)
    type(c_ptr) :: pr, px, py, pw, pf, pt
    integer(k8) :: g0, e, w
    integer :: k

    do k = 1, NOPS
      x = ops(:, k)
      x(0) = iand(x(0), INF)   ! |x|
      call check_unary('sqrt', lv_sqrt, morvel_float_sqrt_f77, morvel_float_sqrt_f90, x)
      call check_table('log', lv_log, morvel_float_log_f77, morvel_float_log_f90, x)
      x = ops(:, k)
      call check_unary('exp', lv_exp, morvel_float_exp_f77, morvel_float_exp_f90, x)
      call check_unary('sin', lv_sin, morvel_float_sin_f77, morvel_float_sin_f90, x)
      call check_unary('cos', lv_cos, morvel_float_cos_f77, morvel_float_cos_f90, x)
      call check_table('atan', lv_atan, morvel_float_atan_f77, morvel_float_atan_f90, x)
      call check_rounding('ceil', lv_ceil, morvel_float_ceil_f77, morvel_float_ceil_f90, x)
      call check_rounding('floor', lv_floor, morvel_float_floor_f77, morvel_float_floor_f90, x)
    end do
    call check_unary('asin', lv_asin, morvel_float_asin_f77, morvel_float_asin_f90, num('-0.6'))
    call check_unary('asin', lv_asin, morvel_float_asin_f77, morvel_float_asin_f90, ops(:, 3))
    call check_unary('asin', lv_asin, morvel_float_asin_f77, morvel_float_asin_f90, num('-0.99999999999999999999999999'))

    ! x^y with a positive base, x^e, the remainder and the integer part
    x = ops(:, 1)
    y = ops(:, 2)
    px = c_loc(x); py = c_loc(y); pr = c_loc(r); pw = c_loc(work); pf = c_loc(f); pt = c_loc(t)
    t0 = 0
    g0 = lv_pow(r0, x, y, n, work, t0)
    t = 0
    r = -1
    call expect(morvel_float_pow_f77(r, x, y, n, work, t) == g0, 'pow f77 result')
    call expect_words(r, r0, 'pow f77')
    r = -1
    call expect(morvel_float_pow_f90(pr, px, py, n, pw, pt) == g0, 'pow f90 result')
    call expect_words(r, r0, 'pow f90')

    do e = -3, 3, 3
      g0 = lv_pow_long(r0, y, e, n, work)
      r = -1
      call expect(morvel_float_pow_long_f77(r, y, e, n, work) == g0, 'pow_long f77 result')
      call expect_words(r, r0, 'pow_long f77')
      r = -1
      call expect(morvel_float_pow_long_f90(pr, py, e, n, pw) == g0, 'pow_long f90 result')
      call expect_words(r, r0, 'pow_long f90')
    end do

    x = ops(:, 4)
    g0 = lv_fmod(r0, x, y, n, work)
    r = -1
    call expect(morvel_float_fmod_f77(r, x, y, n, work) == g0, 'fmod f77 result')
    call expect_words(r, r0, 'fmod f77')
    r = -1
    call expect(morvel_float_fmod_f90(pr, px, py, n, pw) == g0, 'fmod f90 result')
    call expect_words(r, r0, 'fmod f90')

    ! the input comes first
    call lv_modf(x, r0, f0, n)
    r = -1
    f = -1
    call morvel_float_modf_f77(x, r, f, n)
    call expect_words(r, r0, 'modf f77 integer part')
    call expect_words(f, f0, 'modf f77 fraction')
    r = -1
    f = -1
    call morvel_float_modf_f90(px, pr, pf, n)
    call expect_words(r, r0, 'modf f90 integer part')
    call expect_words(f, f0, 'modf f90 fraction')

    ! the row width read like the precision
    w = n + 2
    call lv_init_reciprocal_table(t0, w)
    t = -1
    call morvel_init_reciprocal_table_f77(t, w)
    call expect(all(t == t0), 'init_reciprocal_table f77')
    t = -1
    call morvel_init_reciprocal_table_f90(pt, w)
    call expect(all(t == t0), 'init_reciprocal_table f90')
  end subroutine check_functions

  ! ---- intrinsics -------------------------------------------------------------

  ! r = op(x) or op(x, s) through both forms, against the expected words;
  ! also with the result in the first operand's storage.
  subroutine intrinsic(name, f77, f90, want, x, s)
    character(*), intent(in) :: name
    external :: f77, f90
    integer(k8), intent(in) :: want(0:n), x(0:n)
    integer(k8), intent(in), optional :: s(0:n)
    integer(k8), target :: r(0:n), xx(0:n), ss(0:n)
    type(c_ptr) :: pr, px, ps
    xx = x
    pr = c_loc(r); px = c_loc(xx); ps = c_loc(ss)
    r = 77
    if (present(s)) then
      ss = s
      call f77(r, xx, ss, n)
    else
      call f77(r, xx, n)
    end if
    call expect_words(r, want, name // ' f77')
    r = 77
    if (present(s)) then
      call f90(pr, px, ps, n)
    else
      call f90(pr, px, n)
    end if
    call expect_words(r, want, name // ' f90')
    call expect_words(xx, x, name // ' leaves its operand')
    if (present(s)) then
      call f90(px, px, ps, n)
    else
      call f90(px, px, n)
    end if
    call expect_words(xx, want, name // ' in place')
  end subroutine intrinsic

  subroutine check_intrinsics()
    external :: morvel_float_fabs_f77, morvel_float_fabs_f90, morvel_float_sign_f77, morvel_float_sign_f90
    external :: morvel_float_fraction_f77, morvel_float_fraction_f90
    external :: morvel_float_nearest_f77, morvel_float_nearest_f90
    external :: morvel_float_exponent_f77, morvel_float_exponent_f90
    external :: morvel_float_set_exponent_f77, morvel_float_set_exponent_f90
    integer(k8), target :: one(0:n), up(0:n), down(0:n), x(0:n), r(0:n), b(0:n)
    integer(k8), parameter :: ZEXP = -4611686018427387902_k8, IEXP = 4611686018427387905_k8
    integer(k8), parameter :: exp_want(8) = [1_k8, 0_k8, 0_k8, 2_k8, ZEXP, ZEXP, IEXP, IEXP]
    integer(k8), parameter :: set_i(2) = [0_k8, 5_k8]
    character(len=4), parameter :: set_want(2) = ['0.75', '24  ']
    integer(k8) :: xs(0:n, 8)
    type(c_ptr) :: px, pb
    integer(k8) :: e, i
    integer :: k

    one = num('1')
    up = words(BIAS, 0_k8, 1_k8)           ! 1 + one unit
    down = words(BIAS - 1, -1_k8, -1_k8)   ! 1 - one unit

    call intrinsic('abs(-1.5)', morvel_float_fabs_f77, morvel_float_fabs_f90, num('1.5'), num('-1.5'))
    call intrinsic('abs(-0)', morvel_float_fabs_f77, morvel_float_fabs_f90, words(0_k8, 0_k8, 0_k8), &
                   words(SGN, 0_k8, 0_k8))
    call intrinsic('abs(-inf)', morvel_float_fabs_f77, morvel_float_fabs_f90, words(INF, 5_k8, 7_k8), &
                   words(ior(INF, SGN), 5_k8, 7_k8))

    call intrinsic('sign(2,-0)', morvel_float_sign_f77, morvel_float_sign_f90, num('-2'), num('2'), &
                   words(SGN, 0_k8, 0_k8))
    call intrinsic('sign(-2,+0)', morvel_float_sign_f77, morvel_float_sign_f90, num('2'), num('-2'), &
                   words(0_k8, 0_k8, 0_k8))
    ! the result in the storage of the sign operand
    b = num('-1')
    pb = c_loc(b)
    x = ops(:, 1)
    px = c_loc(x)
    call morvel_float_sign_f90(pb, px, pb, n)
    call expect_words(b, [ior(ops(0, 1), SGN), ops(1:, 1)], 'sign with r in b')

    call intrinsic('fraction(3)', morvel_float_fraction_f77, morvel_float_fraction_f90, num('0.75'), num('3'))
    call intrinsic('fraction(-3)', morvel_float_fraction_f77, morvel_float_fraction_f90, num('-0.75'), num('-3'))
    call intrinsic('fraction(1)', morvel_float_fraction_f77, morvel_float_fraction_f90, num('0.5'), one)
    call intrinsic('fraction keeps the last bit', morvel_float_fraction_f77, morvel_float_fraction_f90, &
                   words(BIAS - 1, 0_k8, 1_k8), words(BIAS + 3, 0_k8, 1_k8))

    call intrinsic('nearest(1,1)', morvel_float_nearest_f77, morvel_float_nearest_f90, up, one, one)
    call intrinsic('nearest(1,-1)', morvel_float_nearest_f77, morvel_float_nearest_f90, down, one, -one)
    call intrinsic('nearest(-1,1)', morvel_float_nearest_f77, morvel_float_nearest_f90, &
                   [ior(down(0), SGN), down(1:)], [ior(one(0), SGN), one(1:)], one)
    call intrinsic('nearest(-1,-1)', morvel_float_nearest_f77, morvel_float_nearest_f90, &
                   [ior(up(0), SGN), up(1:)], [ior(one(0), SGN), one(1:)], [ior(one(0), SGN), one(1:)])
    call intrinsic('nearest(+0,1)', morvel_float_nearest_f77, morvel_float_nearest_f90, &
                   words(1_k8, 0_k8, 0_k8), words(0_k8, 3_k8, 3_k8), one)
    call intrinsic('nearest(-0,1)', morvel_float_nearest_f77, morvel_float_nearest_f90, &
                   words(1_k8, 0_k8, 0_k8), words(SGN, 0_k8, 0_k8), one)
    call intrinsic('nearest(+0,-1)', morvel_float_nearest_f77, morvel_float_nearest_f90, &
                   words(SGN + 1, 0_k8, 0_k8), words(0_k8, 0_k8, 0_k8), [ior(one(0), SGN), one(1:)])
    call intrinsic('nearest(+0,-0)', morvel_float_nearest_f77, morvel_float_nearest_f90, &
                   words(SGN + 1, 0_k8, 0_k8), words(0_k8, 0_k8, 0_k8), words(SGN, 0_k8, 0_k8))
    call intrinsic('nearest(+inf,-1)', morvel_float_nearest_f77, morvel_float_nearest_f90, &
                   words(INF, 0_k8, 0_k8), words(INF, 9_k8, 9_k8), [ior(one(0), SGN), one(1:)])
    call intrinsic('nearest(-inf,1)', morvel_float_nearest_f77, morvel_float_nearest_f90, &
                   words(-1_k8, 0_k8, 0_k8), words(-1_k8, 9_k8, 9_k8), one)
    call intrinsic('nearest(max,1)', morvel_float_nearest_f77, morvel_float_nearest_f90, &
                   words(INF, 0_k8, 0_k8), words(INF - 1, -1_k8, -1_k8), one)
    call intrinsic('nearest(min,-1)', morvel_float_nearest_f77, morvel_float_nearest_f90, &
                   words(0_k8, -1_k8, -1_k8), words(1_k8, 0_k8, 0_k8), [ior(one(0), SGN), one(1:)])
    ! a step and the step back give x again
    do k = 1, NOPS
      x = ops(:, k)
      call morvel_float_nearest_f77(r, x, one, n)
      call morvel_float_nearest_f77(b, r, [ior(one(0), SGN), one(1:)], n)
      call expect_words(b, x, 'nearest there and back')
    end do

    call intrinsic('set_exponent(-3,1)', set1_f77, set1_f90, num('-1.5'), num('-3'))
    do k = 1, 2
      i = set_i(k)
      x = num('3')
      call morvel_float_set_exponent_f77(r, x, i, n)
      call expect_words(r, num(set_want(k)), 'set_exponent f77')
      px = c_loc(x)
      call morvel_float_set_exponent_f90(px, px, i, n)
      call expect_words(x, num(set_want(k)), 'set_exponent f90 in place')
    end do

    ! exponent: no precision; the sign is ignored
    xs(:, 1) = num('1')
    xs(:, 2) = num('0.5')
    xs(:, 3) = num('0.75')
    xs(:, 4) = num('-3')
    xs(:, 5) = words(0_k8, 0_k8, 0_k8)
    xs(:, 6) = words(SGN, 0_k8, 0_k8)
    xs(:, 7) = words(INF, 0_k8, 0_k8)
    xs(:, 8) = words(-1_k8, 0_k8, 0_k8)
    do k = 1, 8
      x = xs(:, k)
      e = 99
      call morvel_float_exponent_f77(e, x)
      call expect(e == exp_want(k), 'exponent f77')
      e = 99
      px = c_loc(x)
      call morvel_float_exponent_f90(e, px)
      call expect(e == exp_want(k), 'exponent f90')
    end do
  end subroutine check_intrinsics

  ! set_exponent with i = 1, in the shape of the other intrinsics
  subroutine set1_f77(r, x, n)
    integer(k8) :: r(0:*), x(0:*), n
    external :: morvel_float_set_exponent_f77
    call morvel_float_set_exponent_f77(r, x, 1_k8, n)
  end subroutine set1_f77

  subroutine set1_f90(r, x, n)
    type(c_ptr) :: r, x
    integer(k8) :: n
    external :: morvel_float_set_exponent_f90
    call morvel_float_set_exponent_f90(r, x, 1_k8, n)
  end subroutine set1_f90

  ! ---- formatted output -------------------------------------------------------

  subroutine field(fmt, x, want)
    character(*), intent(in) :: fmt, want
    integer(k8), intent(in), target :: x(0:n)
    external :: morvel_float_fortran_format_f77, morvel_float_fortran_format_f90
    character(len=64) :: out, native
    type(c_ptr) :: px
    integer(k8) :: len
    len = len_trim(want) + 8
    native = repeat('#', 64)
    call lv_fortran_format(native, fmt // c_null_char, x, n, len)
    out = repeat('#', 64)
    call morvel_float_fortran_format_f77(out, fmt // c_null_char, x, n, len)
    call expect(out(1:len) == want .and. out(len + 1:) == repeat('#', 64 - len), 'format f77 ' // fmt // ' -> [' // &
                out(1:len) // ']')
    call expect(out == native, 'format f77 as the native routine ' // fmt)
    call expect(index(out, char(0)) == 0, 'format leaves no NUL ' // fmt)
    out = repeat('#', 64)
    px = c_loc(x)
    call morvel_float_fortran_format_f90(out, fmt // c_null_char, px, n, len)
    call expect(out == native, 'format f90 ' // fmt)
  end subroutine field

  subroutine check_format()
    external :: morvel_float_fortran_format_f77
    integer(k8), target :: zero(0:n), mzero(0:n), pinf(0:n), minf(0:n)
    character(len=24) :: out
    zero = 0
    mzero = words(SGN, 7_k8, 7_k8)
    pinf = words(INF, 7_k8, 7_k8)
    minf = words(-1_k8, 0_k8, 0_k8)

    call field('E12.4', num('1234.5'), '   1.2345e+3')
    call field('E10.2', num('0.75'), '   7.50e-1')
    call field('E', num('1'), '1.000000e+0')
    call field('e12.4', num('-1234.5'), '  -1.2345e+3')
    call field('F6.1', num('-2.5'), '  -2.5')
    call field('F', num('1'), '1.000000')
    call field('F3.1', num('1234.5'), '1234.5')
    call field('f8.3', num('3.14159'), '   3.142')
    call field('E2.5', pinf, 'Infty')
    call field('E2.6', pinf, ' Infty')
    call field('E10.2', zero, '      0.00')
    call field('F4.0', mzero, '  -0')
    call field('F', zero, '0.000000')
    call field('E3.1', pinf, 'Infty')
    call field('F10.2', minf, '    -Infty')
    call field('E.3', zero, ' 0.000')
    call field('E10.', zero, '  0.000000')
    call field('E10.3xyz', num('1'), '  1.000e+0')
    call field('E1O', num('1'), 'Unkown Format Instruction : E1O')
    call field('', num('1'), '3fffffffffffffff:0000000000000000:0000000000000000')
    call field('X9.2', num('-1'), 'bfffffffffffffff:0000000000000000:0000000000000000')

    ! a text longer than len is cut at len; the bytes after len stay as they are
    out = repeat('#', 24)
    call morvel_float_fortran_format_f77(out, 'E' // c_null_char, ops(:, 1), n, 8_k8)
    call expect(out == '3.141593' // repeat('#', 16), 'format cut at len: [' // out // ']')
    out = repeat('#', 24)
    call morvel_float_fortran_format_f77(out, 'F20.1' // c_null_char, ops(:, 1), n, 12_k8)
    call expect(out == repeat(' ', 12) // repeat('#', 12), 'format field cut at len: [' // out // ']')
  end subroutine check_format

  ! ---- version text -----------------------------------------------------------

  subroutine check_version()
    external :: morvel_compiled_date
    character(len=40) :: v
    character(kind=c_char), pointer :: native(:)
    integer :: i
    v = repeat('x', 40)
    call morvel_compiled_date(v)
    call expect(v(1:12) == 'compiled at ', 'version text: ' // v)
    call expect(verify(v(13:15), 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz') == 0, 'version month')
    call expect(v(16:16) == ' ' .and. verify(v(17:18), ' 0123456789') == 0 .and. v(19:19) == ' ', 'version day')
    call expect(verify(v(20:23), '0123456789') == 0 .and. v(24:24) == ' ', 'version year')
    call expect(verify(v(25:32), '0123456789') == 3 .and. v(27:27) == ':' .and. v(30:30) == ':', 'version time')
    call expect(v(33:40) == ' xxxxxxx', 'version leaves the bytes after it')
    call c_f_pointer(lv_version(), native, [33])
    do i = 1, 32
      call expect(native(i) == v(i:i), 'morvel_version gives the same text')
    end do
    call expect(native(33) == c_null_char, 'morvel_version ends with NUL')
  end subroutine check_version

end module lvtest

program entries
  use lvtest
  implicit none
  call setup()
  call check_core()
  call check_conversions()
  call check_functions()
  call check_intrinsics()
  call check_format()
  call check_version()
  if (failures > 0) then
    print '(i0,a)', failures, ' checks failed'
    error stop 1
  end if
  print '(a)', 'all checks passed'
end program entries

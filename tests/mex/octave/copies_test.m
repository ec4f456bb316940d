% Keeping a matrix that a gateway overwrites. Octave shares one storage
% between variables until one of them is changed by an assignment to its
% elements, and a gateway writes into the storage it is given: which ways of
% making L from A give L storage of its own.
1;
addpath(fileparts(mfilename('fullpath')));

function L = copy_by(how, A)
  switch how
    case 'L = A'
      L = A;
    case 'L(1:end) = A'
      L = zeros(size(A), 'uint64');
      L(1:end) = A;
    case 'L(:) = A'
      L = zeros(size(A), 'uint64');
      L(:) = A;
    case 'L = [A]'
      L = [A];
    case 'L = A(:).'''
      L = A(:).';
    case 'L = A; L(1) = A(1)'
      L = A;
      L(1) = A(1);
    case 'L = A + uint64(0)'
      L = A + uint64(0);
    otherwise
      error('lumval_test:case', 'no such copy: %s', how);
  end
end

w = 2;
cases = {
  % how                    shares A's storage
  'L = A',                 true
  'L(1:end) = A',          true
  'L(:) = A',              true
  'L = [A]',               true
  'L = A(:).''',           true
  'L = A; L(1) = A(1)',    false
  'L = A + uint64(0)',     false
};
for k = 1:rows(cases)
  [how, shares] = cases{k, :};
  A = to_run([4 3; 6 3], w);
  L = copy_by(how, A);
  d = zeros(1, w + 1, 'uint64');
  morvel_mex_det(L, 2, w, d);  % eliminates in L
  expect_equal(morvel_float_lvtod(d), -6, ['det after ' how]);
  kept = isequal(A, to_run([4 3; 6 3], w));
  if shares && kept
    error('lumval_test:sharing', '%s: A kept its words: L had storage of its own', how);
  elseif ~shares && ~kept
    error('lumval_test:sharing', '%s: the gateway wrote into A through L', how);
  end
end

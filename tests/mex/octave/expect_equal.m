% expect_equal(got, expected, what): an error naming `what` unless the two are
% equal (integers shown in hexadecimal).
function expect_equal(got, expected, what)
  if ~isequal(got, expected)
    if isinteger(got)
      shown = @(v) sprintf('%x ', v);
    else
      shown = @mat2str;
    end
    error('lumval_test:mismatch', '%s: got %s, expected %s', what, shown(got), shown(expected));
  end
end

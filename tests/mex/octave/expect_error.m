% expect_error(identifier, f): f() must raise the error with this identifier,
% and the session must compute on afterwards.
function expect_error(identifier, f)
  try
    f();
  catch err
    if ~strcmp(err.identifier, identifier)
      error('lumval_test:identifier', 'expected %s, got %s (%s)', identifier, err.identifier, err.message);
    end
    alive = zeros(1, 3, 'uint64');
    morvel_float_ltolv(alive, 42, 2);
    if morvel_float_lvtod(alive) ~= 42
      error('lumval_test:alive', 'no result after the error %s', identifier);
    end
    return;
  end
  error('lumval_test:no_error', 'expected the error %s', identifier);
end

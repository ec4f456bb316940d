% expect_error(identifier, f): f() must raise the error with this identifier.
function expect_error(identifier, f)
  try
    f();
  catch err
    if ~strcmp(err.identifier, identifier)
      error('lumval_test:identifier', 'expected %s, got %s (%s)', identifier, err.identifier, err.message);
    end
    return;
  end
  error('lumval_test:no_error', 'expected the error %s', identifier);
end

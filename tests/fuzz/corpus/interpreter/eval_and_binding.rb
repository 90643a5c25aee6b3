x = 10
b = binding
[eval("x + 1"), b.local_variable_get(:x), b.eval("y = 3; y * x"), instance_eval("self").class,
 Object.class_eval("def zz = 42; 1"), zz, eval("def q(a, *r, k: 1, **o, &bl) = [a, r, k, o]; q(1, 2, k: 3, z: 4)"),
 (eval("1 +") rescue $!.class), Kernel.eval("__method__"), eval("[__LINE__, __FILE__]", nil, "f.rb", 7)]

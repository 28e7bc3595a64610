0
0
0
0
""
1
"Frontflips X"
69
38

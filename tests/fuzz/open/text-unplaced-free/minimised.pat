zov v2;
#N vpatcher 10 59 610 459;
 * 3;
#N comlet  1ÿÿÿÿÿang;
#P newex ;
#P newex op;
ng;
#P newex op;
